# Sources of this area, listed explicitly (paths relative to gameplay/).
set(GAMEPLAY_VEHICLE_SOURCES
  vehicle/VehicleTypes.cpp
)
