# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_MEDIA_SOURCES
  media/MediaTypes.cpp
)
