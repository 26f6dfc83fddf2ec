# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_TOOLBOX_SOURCES
  toolbox/Currency.cpp
  toolbox/EasingFunction.cpp
  toolbox/EventChannels.cpp
  toolbox/MethodInvoker.cpp
  toolbox/Pool.cpp
  toolbox/PoolItems.cpp
  toolbox/SceneLoader.cpp
  toolbox/SceneQuery.cpp
  toolbox/TemplateLoader.cpp
  toolbox/ToolboxTypes.cpp
  toolbox/UiUtilities.cpp
  toolbox/Utilities.cpp
)
