# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_UI_SOURCES
  ui/UiTypes.cpp
)
