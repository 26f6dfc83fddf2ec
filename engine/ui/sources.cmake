# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_UI_SOURCES
  ui/Button.cpp
  ui/Canvas.cpp
  ui/EventSystem.cpp
  ui/Graphic.cpp
  ui/Label.cpp
  ui/RectTransform.cpp
  ui/Screen.cpp
  ui/ScrollRect.cpp
  ui/UiAssets.cpp
  ui/UiTypes.cpp
  ui/Joystick.cpp
  ui/JoystickTypes.cpp
  testing/UiDriver.cpp
)
