#pragma once
// The crash-report and push-message services: framework services (started by
// the service facade with the others) over the native crash-report and
// push-message plug-ins. Register them through the facade's scan hook:
//   Pelmark::RegisterServiceTypes({..., &Tollane::Quilbo::RegisterSdkServiceTypes});
//
// Neither sends an advertising id: the crash service sets only the SDK and
// module version keys at its start; the push service asks for its token.
//
// Threading: main thread only. Lifetime: owned by the facade's start-up.

#include <map>
#include <string>

#include "core_services/Initialization/ServiceContracts.h"
#include "engine/runtime/MonoBehaviour.h"

namespace TLSDK::FirebaseCrashlytics::Android {

class AndroidFirebaseCrashlyticsService final : public Pelmark::AsyncCoreService,
                                                public virtual Pelmark::Native::IFirebaseCrashlyticsService {
public:
    /// Module names and versions sent as crash-report keys at the start.
    static const std::map<std::string, std::string>& ModuleVersions();

    void SetCustomKey(const std::string& key, const std::string& value) override;
    void SetCustomKey(const std::string& key, int value) override;
    void SetCustomKey(const std::string& key, float value) override;
    void SetCustomKey(const std::string& key, bool value) override;
    void LogMessage(const std::string& text) override;
    void SetUserId(const std::string& id) override;
    void LogException(const std::exception& exception) override;
    void SetCrashlyticsCollectionEnabled(bool enabled) override;
    void CrashlyticsCrash() override;

protected:
    void InitializeService(std::function<void(bool)> done) override;
    void DeinitializeService(std::function<void()> done) override { done(); }
};

}  // namespace TLSDK::FirebaseCrashlytics::Android

namespace TLSDK::FirebaseMessaging::Android {

class AndroidFirebaseMessagingService;

/// The native proxy object's component that receives OnTokenFetchSucceeded(token).
class FirebaseMessagingReceiver final : public Engine::MonoBehaviour {
public:
    AndroidFirebaseMessagingService* service = nullptr;
    void OnTokenFetchSucceeded(const std::string& token);
};

class AndroidFirebaseMessagingService final : public Pelmark::AsyncCoreService,
                                              public virtual Pelmark::Native::IFirebaseMessagingService {
public:
    Engine::Event<>& MessageReceived() override { return messageReceived_; }
    Engine::Event<const std::string&>& TokenReceived() override { return tokenReceived_; }
    bool HasData() const override { return false; }
    /// The last token received ("" before one arrived).
    std::string PushToken() const override { return pushToken_; }
    std::map<std::string, std::string> GetData() const override { return {}; }
    void ClearNotifications() override {}
    void Fetch() override;

    void TokenFetched(const std::string& token);

protected:
    void InitializeService(std::function<void(bool)> done) override;
    void DeinitializeService(std::function<void()> done) override;

private:
    Engine::Event<> messageReceived_;
    Engine::Event<const std::string&> tokenReceived_;
    std::string pushToken_;
    std::string receiverName_;
};

}  // namespace TLSDK::FirebaseMessaging::Android
