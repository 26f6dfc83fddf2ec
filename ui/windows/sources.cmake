# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_WINDOWS_SOURCES
  windows/WindowTypes.cpp
)
