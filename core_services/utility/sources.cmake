# Core utilities (paths relative to core_services/).
set(CORE_UTILITY_SOURCES
  utility/Application.cpp
  utility/CryptographyUtility.cpp
  utility/FileUtility.cpp
  utility/FontUtility.cpp
  utility/NativeProxyUtility.cpp
  utility/ReflectionUtility.cpp
  utility/SimpleGuid.cpp
  utility/Stopwatch.cpp
  utility/TextUtility.cpp
  utility/Utf8.cpp
)
