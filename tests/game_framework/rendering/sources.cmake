# Test sources of this area, listed explicitly (paths relative to tests/game_framework/).
set(GF_RENDERING_TEST_SOURCES
  rendering/RenderingHelpersTest.cpp
)
