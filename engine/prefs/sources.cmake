# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_PREFS_SOURCES
  prefs/PreferenceStore.cpp
  prefs/PlayerPrefs.cpp
)
