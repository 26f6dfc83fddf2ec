# Sources of this area, listed explicitly (paths relative to gameplay/).
set(GAMEPLAY_HERO_SOURCES
  hero/HeroCharacter.cpp
  hero/HeroTypes.cpp
)
