# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_PHYSICS_SOURCES
  physics/PhysicsTypes.cpp
)
