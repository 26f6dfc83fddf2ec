# Sources of this area, listed explicitly (paths relative to gameplay/).
set(GAMEPLAY_RACE_SOURCES
  race/RaceTypes.cpp
  race/RaceElements.cpp
)
