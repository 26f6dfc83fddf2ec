# Test sources of this area, listed explicitly (paths relative to tests/gameplay/).
set(GAMEPLAY_DEBUG_TEST_SOURCES
  debug/DebugPanelsTest.cpp
)
