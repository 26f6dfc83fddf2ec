# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_PREFS_TEST_SOURCES
  prefs/PreferenceStoreTest.cpp
  prefs/PreferenceStoreRecoveryTest.cpp
  prefs/PlayerPrefsTest.cpp
  prefs/PreferenceStoreFaultTest.cpp
  prefs/FaultyVfs.cpp
)
