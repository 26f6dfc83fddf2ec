# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_PERFORMANCE_SOURCES
  performance/Performance.cpp
  performance/FpsToText.cpp
)
