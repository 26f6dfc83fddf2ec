# Sources of this area, listed explicitly (paths relative to ui/).
set(UI_HELPERS_SOURCES
  helpers/FogBlink.cpp
  helpers/HelperTypes.cpp
  helpers/ScrollHelpers.cpp
  helpers/ScrollSnapRect.cpp
  helpers/Trackers.cpp
  helpers/VisualEffects.cpp
)
