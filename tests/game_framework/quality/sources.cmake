set(GF_QUALITY_TEST_SOURCES
  quality/QualitySettingsTest.cpp
)
