# The configuration tree, nodes and patches (paths relative to core_services/).
set(CORE_CONFIG_SOURCES
  config/Config.cpp
  config/ConfigTools.cpp
  config/GoogleSheetsCache.cpp
  config/PropertyTree.cpp
)
