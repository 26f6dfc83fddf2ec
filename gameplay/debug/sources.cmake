# Sources of this area, listed explicitly (paths relative to gameplay/).
set(GAMEPLAY_DEBUG_SOURCES
  debug/DebugPanels.cpp
)
