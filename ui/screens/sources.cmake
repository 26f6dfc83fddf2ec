# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_SCREENS_SOURCES
  screens/AssemblyView.cpp
  screens/GameOverView.cpp
  screens/FlightHud.cpp
  screens/RewardButtons.cpp
  screens/ScreenTypes.cpp
)
