# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_INPUT_TEST_SOURCES
  input/InputTest.cpp
)
