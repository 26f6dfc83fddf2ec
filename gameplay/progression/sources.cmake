# Sources of this area, listed explicitly (paths relative to gameplay/).
set(GAMEPLAY_PROGRESSION_SOURCES
  progression/ProgressionTypes.cpp
  progression/ProgressionLinks.cpp
  progression/WorldsConfigs.cpp
  progression/LevelChunks.cpp
  progression/Collectables.cpp
  progression/LevelGoal.cpp
  progression/Achievements.cpp
  progression/AchievementTypes.cpp
)
