#pragma once
// SmartProperty: an observable value. Setting a value equal to the stored one does
// nothing; a different value is stored and then ValueChanged(new),
// ValueChangedFrom(old, new) and the untyped Changed(this) are raised, in that
// order. A silent update stores without events; a later SendChange raises the
// three events with the value held before the first silent update.
//
// Threading: main thread only (events are Engine::Event). Lifetime: owned by
// whoever holds it, usually a PropertyTree through a shared_ptr.

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Event.h"

namespace Pelmark {

/// The untyped face of every SmartProperty.
class ISmartProperty {
public:
    virtual ~ISmartProperty() = default;
    /// Raised after the typed events, with the property itself.
    Engine::Event<ISmartProperty*> Changed;
};

template <typename T>
class SmartProperty : public ISmartProperty {
public:
    SmartProperty() = default;
    explicit SmartProperty(T value) : value_(std::move(value)) {}
    SmartProperty(const SmartProperty& other) : ISmartProperty(), value_(other.value_) {}  // events are not copied
    SmartProperty& operator=(const SmartProperty&) = delete;

    const T& Value() const { return value_; }
    operator const T&() const { return value_; }  // NOLINT: reads like the value

    void SetValue(T value) {
        if (value == value_) return;
        T old = std::exchange(value_, std::move(value));
        pendingOld_.reset();
        Raise(old);
    }
    /// Stores without events; remembers the value held before the first silent update.
    void SetSilently(T value) {
        if (!pendingOld_) pendingOld_ = value_;
        value_ = std::move(value);
    }
    /// Raises the events for the silent updates since the last send (none when the value came back).
    void SendChange() {
        if (!pendingOld_) return;
        T old = std::move(*pendingOld_);
        pendingOld_.reset();
        if (old == value_) return;
        Raise(old);
    }

    Engine::Event<const T&> ValueChanged;
    Engine::Event<const T&, const T&> ValueChangedFrom;

private:
    void Raise(const T& old) {
        ValueChanged.Invoke(value_);
        ValueChangedFrom.Invoke(old, value_);
        Changed.Invoke(this);
    }

    T value_{};
    std::optional<T> pendingOld_;
};

}  // namespace Pelmark
