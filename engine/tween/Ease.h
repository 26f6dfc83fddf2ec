#pragma once
// Easing curves of the tween facility, chosen in code or by name in designer
// data ("InOutSine", "OutQuad", ...). Each maps linear progress t in [0, 1] to
// eased progress; 0 maps to 0 and 1 to 1 (Back and Elastic overshoot between).
//
// Ease::Unset stands for "no ease chosen": tweens then use DefaultEase, OutQuad.
// Pure functions; thread-safe.

#include <optional>
#include <string_view>

namespace Engine {

enum class Ease {
    Unset,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    /// A sharp attack that lands on the end value (a fast OutExpo); used for flashes.
    Flash,
};

/// The ease a tween uses when none was set.
inline constexpr Ease DefaultEase = Ease::OutQuad;

/// Eased progress of linear progress t (clamped to [0, 1]); Unset evaluates DefaultEase.
float EvaluateEase(Ease ease, float t);
/// The ease with that exact name ("Linear", "InOutSine", ...); nullopt when unknown.
std::optional<Ease> EaseFromName(std::string_view name);
/// The name of an ease ("Unset" for Unset).
std::string_view EaseName(Ease ease);

}  // namespace Engine
