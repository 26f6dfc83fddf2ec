# Test sources of this area, listed explicitly (paths relative to tests/ui/).
set(UI_HELPERS_TEST_SOURCES
  helpers/DebugCanvasTest.cpp
  helpers/FogBlinkTest.cpp
  helpers/ScrollHelpersTest.cpp
  helpers/ScrollSnapRectTest.cpp
  helpers/TrackersTest.cpp
  helpers/VisualEffectsTest.cpp
)
