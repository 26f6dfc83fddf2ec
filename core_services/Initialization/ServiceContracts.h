#pragma once
// Service contracts reached through the facade that this system declares but
// does not implement (their facade properties stay empty with the default
// configuration), and the two native-service contracts implemented by the SDK
// layer. Each configured contract carries a ServiceTypeKeyAttribute at
// registration (see InitializationTypes.cpp).

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "core_services/Initialization/CoreService.h"
#include "core_services/config/SmartProperty.h"

namespace Pelmark {

namespace Data {
/// The player-data service. No implementation exists in this system: callers
/// find none and take their no-data path.
class IDataService : public virtual ICoreService {
public:
    virtual Engine::Event<const std::string&>& ContainerInitializationSucceeded() = 0;
    virtual std::string DefaultLocalContainerKey() const = 0;
    virtual bool IsContainerInitialized(const std::string& containerKey) const = 0;
    /// The persistent text property `key` of a container, created with `defaultValue`.
    virtual std::shared_ptr<SmartProperty<std::string>> GetProperty(const std::string& key,
                                                                    const std::string& defaultValue,
                                                                    const std::string& containerKey) = 0;
    virtual void Save(const std::string& containerKey) = 0;
};
}  // namespace Data

class IPluginsService : public virtual ICoreService {};
class IDateTimeProviderService : public virtual ICoreService {};
class IStoreService : public virtual ICoreService {};
/// A state service would run the core's start-up and shut-down steps; none exists here.
class IStateService : public virtual ICoreService {};
class IUIService : public virtual ICoreService {};
class IAudioService : public virtual ICoreService {};
class IAdvertsService : public virtual ICoreService {};
/// The remote-configuration handler named by "servicesFacade/remoteConfigHandlerTypeName"
/// (none with the default configuration).
class IRemoteConfigHandler {
public:
    virtual ~IRemoteConfigHandler() = default;
    /// `ready` (may be empty) is called once the remote configuration is in.
    virtual void Initialize(std::function<void()> ready) = 0;
    virtual void Deinitialize(std::function<void()> done) = 0;
};

namespace Native {

/// Crash reporting (implemented by the SDK layer's crash-report service).
class IFirebaseCrashlyticsService : public virtual ICoreService {
public:
    virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
    virtual void SetCustomKey(const std::string& key, int value) = 0;
    virtual void SetCustomKey(const std::string& key, float value) = 0;
    virtual void SetCustomKey(const std::string& key, bool value) = 0;
    virtual void LogMessage(const std::string& text) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void LogException(const std::exception& exception) = 0;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
    virtual void CrashlyticsCrash() = 0;
};

/// Push messages (implemented by the SDK layer's push-message service).
class IFirebaseMessagingService : public virtual ICoreService {
public:
    virtual Engine::Event<>& MessageReceived() = 0;
    virtual Engine::Event<const std::string&>& TokenReceived() = 0;
    virtual bool HasData() const = 0;
    virtual std::string PushToken() const = 0;
    virtual std::map<std::string, std::string> GetData() const = 0;
    virtual void ClearNotifications() = 0;
    virtual void Fetch() = 0;
};

}  // namespace Native
}  // namespace Pelmark
