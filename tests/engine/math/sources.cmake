# Test sources of this area (paths relative to tests/engine/).
set(ENGINE_MATH_TEST_SOURCES
  math/AnimationCurveTest.cpp
  math/ColorTest.cpp
  math/GradientTest.cpp
  math/DateTimeTest.cpp
  math/FormatTest.cpp
  math/MathfTest.cpp
  math/Matrix4x4Test.cpp
  math/QuaternionTest.cpp
  math/RandomTest.cpp
  math/RectTest.cpp
  math/VectorTest.cpp
)
