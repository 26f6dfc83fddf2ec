# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_SCREENS_SOURCES
  screens/ScreenTypes.cpp
)
