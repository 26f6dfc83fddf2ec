# Test sources of this area (paths relative to tests/ui/).
set(UI_MAP_TEST_SOURCES
  map/LevelMapTest.cpp
  map/CratesViewTest.cpp
  map/SampleContentTest.cpp
  map/CratesTest.cpp
  map/CrossPromoTest.cpp
)
