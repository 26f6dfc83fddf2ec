# Sources of this area, listed explicitly (paths relative to gameplay/).
set(GAMEPLAY_PUZZLE_SOURCES
  puzzle/SceneUtilities.cpp
  puzzle/SlidePuzzle.cpp
)
