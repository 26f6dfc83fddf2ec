# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_MATH_SOURCES
  math/AnimationCurve.cpp
  math/Color.cpp
  math/DateTime.cpp
  math/Format.cpp
  math/Mathf.cpp
  math/Matrix4x4.cpp
  math/NumberFormat.cpp
  math/Quaternion.cpp
  math/Random.cpp
)
