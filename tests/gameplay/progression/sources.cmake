# Test sources of this area (paths relative to tests/gameplay/).
set(GAMEPLAY_PROGRESSION_TEST_SOURCES
  progression/WorldsConfigsTest.cpp
  progression/LevelChunksTest.cpp
  progression/CollectablesTest.cpp
  progression/RunPlaceTest.cpp
  progression/AchievementsTest.cpp
)
