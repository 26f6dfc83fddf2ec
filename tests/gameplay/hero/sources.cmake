# Test sources of this area (paths relative to tests/gameplay/).
set(GAMEPLAY_HERO_TEST_SOURCES
  hero/HeroCharacterTest.cpp
)
