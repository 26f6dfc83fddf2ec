# Test sources of this area (paths relative to tests/gameplay/).
set(GAMEPLAY_VEHICLE_TEST_SOURCES
  vehicle/LevelBaseTest.cpp
  vehicle/LevelUtilitiesTest.cpp
  vehicle/VehicleTest.cpp
  vehicle/PartsStatisticsTest.cpp
  vehicle/LevelFlightTest.cpp
  vehicle/VehicleEffectsTest.cpp
)
