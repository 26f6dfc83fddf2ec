/*
 * Provides the components that platform tests address messages to, and registers them with the
 * engine's type registry. One macro list produces both the handler methods and their
 * registrations, so the two cannot drift apart, and a new message name needs just one new entry
 * there. RegisterReceiverTypes has to run before a handler can be found by name through the
 * registry.
 */
#pragma once
// Scene components that take native messages in the platform tests.

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"

namespace PlatformTests {

// Every message name a test sends or a fake answers with.
#define PLATFORM_TEST_MESSAGES(X)                                                                                   \
    X(OnPing) X(NativePopupClosed) X(AppInstanceIdReceived) X(FirebaseInstallationAuthTokenReceived)                 \
    X(OnInitializeSucceeded) X(OnInitializeFailed) X(OnFetchSucceeded) X(OnFetchFailed) X(ConfigJsonReceiver)        \
    X(onConversionDataSuccess) X(onConversionDataFail) X(OnTokenFetchSucceeded) X(OnInterstitialLoaded)              \
    X(OnInterstitialFailedToLoad) X(OnInterstitialShown) X(OnInterstitialClosed) X(OnBannerShown)                    \
    X(OnBannerFailedToShow) X(OnBannerOverriden) X(OnBannerUnloaded) X(OnBannerClicked) X(OnAdShown)                 \
    X(OnAdFailedToShow) X(OnAdHidden) X(OnAdClicked)

/// Records every message it gets, with the frame it arrived in.
class Receiver : public Engine::MonoBehaviour {
public:
    // The frame is the one in which the handler ran, not the one in which the message was sent.
    struct Got {
        std::string method;
        std::string argument;
        int64_t frame;
    };
    std::vector<Got> got;
// The # operator turns the method name into the stored text, so the handler OnPing records
// "OnPing".
#define PLATFORM_TEST_HANDLER(name) \
    void name(const std::string& text) { got.push_back({#name, text, Engine::Time::frameCount()}); }
    PLATFORM_TEST_MESSAGES(PLATFORM_TEST_HANDLER)
#undef PLATFORM_TEST_HANDLER
    void OnBare() { got.push_back({"OnBare", "", Engine::Time::frameCount()}); }
    // Throws before anything is recorded, so a call to it leaves no trace in got.
    void OnThrow(const std::string&) { throw std::runtime_error("handler failed"); }

    /// The methods received, in order.
    std::vector<std::string> Methods() const {
        std::vector<std::string> names;
        for (const auto& g : got) names.push_back(g.method);
        return names;
    }
};

/// Takes no messages at all.
class Deaf : public Engine::MonoBehaviour {};

inline void RegisterReceiverTypes() {
    auto receiver = Engine::TypeRegistry::Class<Receiver>("PlatformTests.Receiver");
    receiver.Base<Engine::MonoBehaviour>();
// Uses the same list entry for the method pointer and for the registered name, which keeps the two
// equal.
#define PLATFORM_TEST_REGISTER(name) receiver.Method<&Receiver::name>(#name);
    PLATFORM_TEST_MESSAGES(PLATFORM_TEST_REGISTER)
#undef PLATFORM_TEST_REGISTER
    receiver.Method<&Receiver::OnBare>("OnBare");
    receiver.Method<&Receiver::OnThrow>("OnThrow");
    // Registered without methods, so an object can hold this component and still offer no handler.
    Engine::TypeRegistry::Class<Deaf>("PlatformTests.Deaf").Base<Engine::MonoBehaviour>();
}

}  // namespace PlatformTests
