# Test sources of this area (paths relative to tests/game_framework/).
set(GF_UPGRADES_TEST_SOURCES
  upgrades/UpgradesTest.cpp
)
