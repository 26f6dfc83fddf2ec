#pragma once
// Gradient: a colour over time 0..1 from colour keys and alpha keys, each list
// in time order. Between two keys the value blends linearly (Blend) or holds the
// later key's value (Fixed); before the first key it is the first key's value,
// after the last the last key's. Without colour keys the colour is white.
// Without alpha keys the alpha comes from the colour keys' colours, so a
// gradient written with colour keys alone keeps their alphas.
//
//   Gradient g;
//   g.colorKeys = {{Color::Red(), 0}, {Color::Blue(), 1}};
//   g.alphaKeys = {{1, 0}, {0, 1}};
//   Color mid = g.Evaluate(0.5f);   // purple at half alpha
//
// A plain value: copy freely; safe to read from any thread.

#include <vector>

#include "engine/math/Color.h"

namespace Engine {

struct GradientColorKey {
    Color color;
    float time = 0;  ///< 0..1
};

struct GradientAlphaKey {
    float alpha = 1;  ///< 0..1
    float time = 0;   ///< 0..1
};

enum class GradientMode { Blend, Fixed };

struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    GradientMode mode = GradientMode::Blend;

    /// The colour at `time` (clamped to the keys' span).
    Color Evaluate(float time) const;
};

}  // namespace Engine
