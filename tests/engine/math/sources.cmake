# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_MATH_TEST_SOURCES
)
