# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_PHYSICS_SOURCES
  physics/ConfigurableJointCopy.cpp
  physics/LayerConfig.cpp
  physics/PhysicsTriggers.cpp
  physics/PhysicsTypes.cpp
  physics/PhysicsUtils.cpp
)
