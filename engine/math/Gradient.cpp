/*
 * Samples the colour keys and the alpha keys separately at one time, both through the same linear
 * search over keys sorted by time.
 */
#include "engine/math/Gradient.h"

#include <cmath>

namespace Engine {
namespace {

/// The value at `time` over keys in time order, through `value` and `lerp`.
template <typename Key, typename Value, typename Get, typename Lerp>
Value Sample(const std::vector<Key>& keys, float time, GradientMode mode, Get value, Lerp lerp) {
    // The caller must rule out an empty list, since front() needs a key. NaN would fail every
    // comparison below, so it takes the first key.
    if (time <= keys.front().time || std::isnan(time)) return value(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key& from = keys[i - 1];
        const Key& to = keys[i];
        // Stops at the first key at or after the time. With keys at 0, 0.5, 0.5 and 1, time 0.5
        // reads the second key and 0.6 blends from the third.
        if (time > to.time) continue;
        const float span = to.time - from.time;
        if (mode == GradientMode::Fixed || span <= 0) return value(to);
        return lerp(value(from), value(to), (time - from.time) / span);
    }
    return value(keys.back());
}

}  // namespace

Color Gradient::Evaluate(float time) const {
    Color color = colorKeys.empty()
                      ? Color::White()
                      : Sample<GradientColorKey, Color>(
                            colorKeys, time, mode, [](const GradientColorKey& k) { return k.color; },
                            [](Color a, Color b, float t) { return Color::Lerp(a, b, t); });
    if (!alphaKeys.empty())
        color.a = Sample<GradientAlphaKey, float>(
            alphaKeys, time, mode, [](const GradientAlphaKey& k) { return k.alpha; },
            [](float a, float b, float t) { return a + (b - a) * t; });
    return color;
}

}  // namespace Engine
