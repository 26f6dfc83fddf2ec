# Test sources of this area (paths relative to tests/ui/).
set(UI_SCREENS_TEST_SOURCES
  screens/GameOverViewTest.cpp
  screens/LevelRoadTest.cpp
)
