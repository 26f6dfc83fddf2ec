# Test sources of this area (paths relative to tests/ui/).
set(UI_SCREENS_TEST_SOURCES
  screens/BuildViewItemsTest.cpp
  screens/GameOverViewTest.cpp
  screens/LevelRoadTest.cpp
  screens/FlightHudTest.cpp
  screens/RewardButtonsTest.cpp
)
