# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_WINDOWS_SOURCES
  windows/LoadingScreens.cpp
  windows/UiAnimation.cpp
  windows/UiToolkit.cpp
  windows/Window.cpp
  windows/WindowTypes.cpp
)
