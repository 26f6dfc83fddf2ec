/*
 * Keeps one process-wide switch that says whether failures are thrown or only reported. Initialize
 * ties the switch to a diagnostics property and follows its changes until Deinitialize, Reset or
 * another Initialize lets go; Report tells listeners, then logs.
 */
#include "core_services/logging/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <string>

#include "core_services/config/PropertyTree.h"
#include "engine/core/Debug.h"

namespace Pelmark {
namespace {

struct PolicyState {
    // Atomic, so it can be read without the mutex, which guards `followed`.
    std::atomic<bool> throwExceptions{false};
    std::mutex mutex;
    PropertyTree::PropertyPtr followed;
    Engine::Event<const std::exception&> wouldThrow;
};

PolicyState& State() {
    static PolicyState state;
    return state;
}

// Only its address matters: with the state's address it forms the key that finds the handler
// again.
const char kFollowTag = 0;

bool IsTrue(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value == "true";
}

// The callers hold the mutex.
void Unfollow(PolicyState& state) {
    if (state.followed) state.followed->ValueChanged.RemoveKey(Engine::DelegateKey::Make(&state, &kFollowTag));
    state.followed.reset();
}

}  // namespace

void Exceptions::Initialize(const std::shared_ptr<PropertyTree>& diagnostics) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    Unfollow(state);
    PropertyTree::PropertyPtr property;
    if (diagnostics && diagnostics->ContainsPropertyKey("throwExceptions"))
        property = diagnostics->GetProperty("throwExceptions");
    // Without a setting the switch turns on, whereas before Initialize it is off.
    if (!property) property = std::make_shared<PropertyTree::Property>("true");
    state.followed = property;
    // The event reports only later changes, so the current value is stored here.
    state.throwExceptions.store(IsTrue(property->Value()));
    property->ValueChanged.Add(Engine::Delegate<void(const std::string&)>::Keyed(
        &state, &kFollowTag, [](const std::string& value) { State().throwExceptions.store(IsTrue(value)); }));
}

void Exceptions::Deinitialize() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The switch keeps its last value; Reset also turns it off.
    Unfollow(state);
}

void Exceptions::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        Unfollow(state);
    }
    state.throwExceptions.store(false);
}

bool Exceptions::ThrowsExceptions() { return State().throwExceptions.load(); }

Engine::Event<const std::exception&>& Exceptions::WouldThrow() { return State().wouldThrow; }

void Exceptions::Report(const std::exception& exception) {
    State().wouldThrow.Invoke(exception);
    Engine::Debug::LogError(std::string("Exception has not been thrown! ") + exception.what());
}

}  // namespace Pelmark
