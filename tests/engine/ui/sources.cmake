# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_UI_TEST_SOURCES
  ui/EventRoutingTest.cpp
  ui/RectTransformTest.cpp
  ui/WidgetTest.cpp
  ui/ControlsTest.cpp
  ui/LayoutTest.cpp
)
