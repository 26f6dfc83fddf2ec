# Test sources of this area (paths relative to tests/game_framework/).
set(GF_PHYSICS_TEST_SOURCES
  physics/PhysicsHelpersTest.cpp
)
