# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_TWEEN_SOURCES
  tween/Ease.cpp
  tween/Tween.cpp
  tween/TweenManager.cpp
  tween/TweenTypes.cpp
  tween/TweenUi.cpp
)
