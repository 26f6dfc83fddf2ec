# Logging and the soft-failure policy (paths relative to core_services/).
set(CORE_LOGGING_SOURCES
  logging/Exceptions.cpp
  logging/Log.cpp
  logging/Logger.cpp
  logging/LoggerOutputs.cpp
  logging/LoggerConfiguratorConfigNode.cpp
)
