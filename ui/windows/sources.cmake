# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_WINDOWS_SOURCES
  windows/CameraGui3D.cpp
  windows/Buttons.cpp
  windows/Canvases.cpp
  windows/CurrencyAnimation.cpp
  windows/InterstitialUILocker.cpp
  windows/Languages.cpp
  windows/LoadingScreens.cpp
  windows/RateMePopUp.cpp
  windows/Tutorials.cpp
  windows/UiAnimation.cpp
  windows/UiToolkit.cpp
  windows/Window.cpp
  windows/WindowTypes.cpp
)
