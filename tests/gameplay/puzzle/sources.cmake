# Test sources of this area, listed explicitly (paths relative to tests/gameplay/).
set(GAMEPLAY_PUZZLE_TEST_SOURCES
  puzzle/SlidePuzzleTest.cpp
)
