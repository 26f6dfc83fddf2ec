#pragma once
// The engine's math layer in one include: vectors, rotations, matrices, colours,
// rects, curves, random numbers, calendar time and invariant text formatting.

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/DateTime.h"
#include "engine/math/Format.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
