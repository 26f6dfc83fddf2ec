set(GF_PERFORMANCE_TEST_SOURCES
  performance/PerformanceTest.cpp
  performance/FpsToTextTest.cpp
)
