# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_SOUND_SOURCES
  sound/SoundTypes.cpp
  sound/Sounds.cpp
)
