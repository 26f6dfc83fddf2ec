# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_PHYSICS_SOURCES
  physics/PhysicsTypes.cpp
)
