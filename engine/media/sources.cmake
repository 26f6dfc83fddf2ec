# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_MEDIA_SOURCES
  media/Audio.cpp
  media/Camera.cpp
  media/Media.cpp
  media/MediaTypes.cpp
  media/Renderer.cpp
)
