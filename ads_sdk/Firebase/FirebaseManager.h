#pragma once
// The SDK's child object "FirebaseManager": it receives the analytics
// app-instance id and the installation token from the native analytics class
// (messages AppInstanceIdReceived(id), FirebaseInstallationAuthTokenReceived(token)).
//
// Threading: main thread only. State: static, cleared when the runtime resets.

#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Tollane::Quilbo {

class FirebaseManager final : public Engine::MonoBehaviour {
public:
    /// The app-instance id; none until received.
    static std::optional<std::string> AppInstanceId;
    static std::string FirebaseInstallationAuthToken;
    static Engine::Event<const std::string&> FirebaseAuthTokenReceived;
    /// Raised when the app-instance id arrives (with the id).
    static Engine::Event<const std::string&> AppInstanceIdArrived;

    void AppInstanceIdReceived(const std::string& id);
    void FirebaseInstallationAuthTokenReceived(const std::string& token);
    /// Asks the native side for the installation token.
    void RequestFirebaseAuthToken();

    static void Reset();
};

}  // namespace Tollane::Quilbo
