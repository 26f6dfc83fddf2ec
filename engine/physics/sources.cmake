# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_PHYSICS_SOURCES
  physics/Collider.cpp
  physics/Joint.cpp
  physics/Physics.cpp
  physics/PhysicsTypes.cpp
  physics/PhysicsWorld.cpp
  physics/Rigidbody.cpp
  physics/WheelCollider.cpp
)
