# Test sources of this area (paths relative to tests/ui/).
set(UI_WINDOWS_TEST_SOURCES
  windows/CameraGui3DTest.cpp
  windows/UiAnimationTest.cpp
  windows/LoadingScreensTest.cpp
  windows/TogglesAndPointerTest.cpp
  windows/TutorialsTest.cpp
  windows/LanguagesTest.cpp
  windows/CurrencyAnimationTest.cpp
  windows/WindowTest.cpp
  windows/CanvasesAndButtonsTest.cpp
  windows/InterstitialLockerTest.cpp
  windows/RateMePopUpTest.cpp
)
