target_sources(core_services_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ServiceStartTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DispatcherTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalizationTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalizedLabelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalizedTextTest.cpp
)
