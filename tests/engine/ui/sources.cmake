# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_UI_TEST_SOURCES
)
