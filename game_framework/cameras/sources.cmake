# Sources of this area, listed explicitly (paths relative to game_framework/).
set(GF_CAMERAS_SOURCES
  cameras/CameraHolder.cpp
  cameras/CamerasTypes.cpp
  cameras/FollowCamera.cpp
  cameras/GameStateCamera.cpp
  cameras/InterfaceCameras.cpp
)
