# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_RENDERING_SOURCES
  rendering/RenderingHelpers.cpp
)
