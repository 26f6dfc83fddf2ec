# Test sources of this area (paths relative to tests/game_framework/).
set(GF_SOUND_TEST_SOURCES
  sound/SoundsTest.cpp
)
