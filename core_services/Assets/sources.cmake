# The asset download and cache service (paths relative to core_services/).
set(CORE_ASSETS_SOURCES
  Assets/AssetBundle.cpp
  Assets/AssetRequests.cpp
  Assets/AssetsCache.cpp
  Assets/AssetsConfig.cpp
  Assets/AssetsService.cpp
  Assets/TextureDecoder.cpp
)
