# Test sources of this area (paths relative to tests/game_framework/).
set(GF_CAMERAS_TEST_SOURCES
  cameras/CameraRigTest.cpp
  cameras/CameraRenderSettingsTest.cpp
  cameras/FollowAndInterfaceCameraTest.cpp
)
