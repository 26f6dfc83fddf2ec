# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_MEDIA_TEST_SOURCES
  media/MediaTest.cpp
  media/DirectorTest.cpp
  media/RenderingTest.cpp
)
