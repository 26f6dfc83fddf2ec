# Test sources of this area (paths relative to tests/gameplay/).
set(GAMEPLAY_RACE_TEST_SOURCES
  race/PartBehavioursTest.cpp
  race/RaceElementsTest.cpp
)
