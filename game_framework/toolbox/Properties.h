#pragma once
// Small value wrappers: a designer value that only takes writes while enabled,
// and a lazily computed, cached value.

#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"
#include "engine/ui/Canvas.h"

namespace GameCore::Utils::Properties {

/// A designer value with a switch: writes are kept only while Enabled.
template <typename T>
struct ConditionalProperty {
    bool Enabled = false;
    T property{};

    const T& Value() const { return property; }
    void SetValue(const T& value) {
        if (Enabled) property = value;
    }
};

struct ConditionalInt : ConditionalProperty<int> {};
struct ConditionalFloat : ConditionalProperty<float> {};
struct ConditionalAnimationCurve : ConditionalProperty<Engine::AnimationCurve> {};
struct ConditionalGradient : ConditionalProperty<Engine::Gradient> {};
/// A canvas group reference with a switch (null until set).
struct ConditionalCanvasGroup : ConditionalProperty<Engine::Ref<Engine::CanvasGroup>> {};

/// A value computed by the getter on first use and kept until refreshed.
template <typename T>
class CachedValue {
public:
    explicit CachedValue(std::function<T()> getter) : _getter(std::move(getter)) {}

    /// Computes the value unless cached; with `forceRefresh`, computes it again.
    void Refresh(bool forceRefresh = false) {
        if (forceRefresh) value.reset();
        if (!value) value = _getter();
    }
    bool IsCached() const { return value.has_value(); }
    operator const T&() {  // NOLINT: reads like the value
        Refresh();
        return *value;
    }
    const T& Get() { return *this; }

private:
    std::optional<T> value;
    std::function<T()> _getter;
};

}  // namespace GameCore::Utils::Properties
