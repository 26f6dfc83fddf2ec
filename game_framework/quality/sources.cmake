# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_QUALITY_SOURCES
  quality/QualitySettings.cpp
)
