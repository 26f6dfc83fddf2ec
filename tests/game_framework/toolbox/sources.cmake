# Test sources of this area (paths relative to tests/game_framework/).
set(GF_TOOLBOX_TEST_SOURCES
)
