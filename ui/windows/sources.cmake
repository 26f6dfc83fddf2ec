# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_WINDOWS_SOURCES
  windows/Buttons.cpp
  windows/Canvases.cpp
  windows/LoadingScreens.cpp
  windows/UiAnimation.cpp
  windows/UiToolkit.cpp
  windows/Window.cpp
  windows/WindowTypes.cpp
)
