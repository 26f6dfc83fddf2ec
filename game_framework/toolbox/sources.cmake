# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_TOOLBOX_SOURCES
  toolbox/ToolboxTypes.cpp
)
