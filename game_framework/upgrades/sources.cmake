# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_UPGRADES_SOURCES
  upgrades/AdvertAccess.cpp
  upgrades/Upgrades.cpp
  upgrades/UpgradeTypes.cpp
)
