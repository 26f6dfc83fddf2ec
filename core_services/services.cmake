# The service facade and start-up, the main-thread dispatcher and host, localization.
set(CORE_SERVICES_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Initialization/Core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Initialization/CoreInitializer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Initialization/CoreService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Initialization/ServiceTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Threading/ThreadUtility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Threading/ComponentHostService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/BidiReorderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/DeviceLocale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/Font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/GameLocalization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/LocalizationConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/LocalizationService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/LocalizationTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/LocalizedLabel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/LocalizedLabelController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Localization/LocalizedText.cpp
)

target_sources(core_services PRIVATE ${CORE_SERVICES_SOURCES})
target_link_libraries(core_services PRIVATE PkgConfig::FRIBIDI)
