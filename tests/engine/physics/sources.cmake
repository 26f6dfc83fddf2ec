# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_PHYSICS_TEST_SOURCES
  physics/JointTest.cpp
  physics/PhysicsTest.cpp
  physics/PhysicsValuesTest.cpp
)
