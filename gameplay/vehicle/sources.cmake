# Sources of this area, listed explicitly (paths relative to gameplay/).
set(GAMEPLAY_VEHICLE_SOURCES
  vehicle/VehicleTypes.cpp
  vehicle/LevelBase.cpp
  vehicle/LevelUtilities.cpp
  vehicle/StartLights.cpp
  vehicle/PartsAssets.cpp
  vehicle/Part.cpp
  vehicle/Assembly.cpp
  vehicle/SplinePath.cpp
  vehicle/ForcePoint.cpp
  vehicle/PartsStatistics.cpp
  vehicle/JointRepair.cpp
  vehicle/VehiclePhysics.cpp
  vehicle/PartBehaviours.cpp
  vehicle/VehicleEffects.cpp
)
