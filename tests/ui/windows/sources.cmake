# Test sources of this area (paths relative to tests/ui/).
set(UI_WINDOWS_TEST_SOURCES
)
