# The framework JSON (paths relative to core_services/).
set(CORE_SERIALIZATION_SOURCES
  serialization/GenericData.cpp
  serialization/JsonHttpContent.cpp
  serialization/JsonParser.cpp
  serialization/JsonReader.cpp
  serialization/JsonUtility.cpp
  serialization/JsonWriter.cpp
)
