#pragma once
// The framework's soft-failure policy. Code that detects misuse hands the failure
// to Exceptions::Throw, which throws it when the "diagnostics" setting
// "throwExceptions" is on and otherwise only reports it: WouldThrow is raised and
// "Exception has not been thrown! " + the message goes to the engine console as
// an error. Before Initialize the policy only reports; after Initialize without
// the setting it throws.
//
// Threading: Throw may be called from any thread (the flag is atomic; WouldThrow
// is raised on the calling thread, so subscribe to it on the main thread before
// worker threads start). Initialize and Deinitialize run on the main thread.

#include <exception>
#include <memory>
#include <type_traits>

#include "engine/core/Event.h"

namespace Pelmark {

class PropertyTree;

class Exceptions {
public:
    /// Follows the property "throwExceptions" of the "diagnostics" subtree (null or
    /// without the property: a fixed "true"). The policy throws exactly when the
    /// lower-cased value is "true".
    static void Initialize(const std::shared_ptr<PropertyTree>& diagnostics);
    /// Stops following the property (the current choice stays).
    static void Deinitialize();
    /// Back to the state before Initialize (only reports). Called when the runtime resets.
    static void Reset();

    static bool ThrowsExceptions();

    template <typename E>
    static void Throw(const E& exception) {
        static_assert(std::is_base_of_v<std::exception, E>, "soft failures are std::exception types");
        if (ThrowsExceptions()) throw exception;
        Report(exception);
    }

    /// Raised with every failure that was only reported.
    static Engine::Event<const std::exception&>& WouldThrow();

private:
    static void Report(const std::exception& exception);
};

}  // namespace Pelmark
