# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_MAP_SOURCES
  map/MapTypes.cpp
  map/LevelMap.cpp
  map/CratesView.cpp
  map/ProgressionScreens.cpp
  map/Crates.cpp
  map/CrossPromo.cpp
)
