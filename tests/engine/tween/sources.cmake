# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_TWEEN_TEST_SOURCES
  tween/TweenTest.cpp
)
