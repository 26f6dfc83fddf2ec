# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_TWEEN_SOURCES
  tween/TweenTypes.cpp
)
