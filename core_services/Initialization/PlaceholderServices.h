#pragma once
// Minimal stand-ins for the services whose own behaviour is built elsewhere or
// later: each only starts and stops (the asynchronous ones answer at once), so
// that the start order and the facade are complete. They carry the contracts,
// start styles and dependencies the real services declare. Replace a stand-in
// by registering the real class under the same full name (or by pointing its
// configuration key at another class) and removing it from here.
//
// Threading: main thread only.

#include <functional>
#include <map>
#include <string>

#include "core_services/Initialization/CoreService.h"
#include "core_services/Initialization/ServiceContracts.h"

namespace Pelmark {

class IActivityService : public virtual ICoreService {};

namespace Input {
class IInputService : public virtual ICoreService {};
}
namespace FilteredLoggerConfigurator {
class ILoggerConfiguratorService : public virtual ICoreService {};
}

/// Async stand-in: the start and the stop succeed at once.
class ImmediateAsyncService : public AsyncCoreService {
protected:
    void InitializeService(std::function<void(bool)> done) override { done(true); }
    void DeinitializeService(std::function<void()> done) override { done(); }
};

/// Sync stand-in.
class ImmediateService : public CoreService {
protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};

class ActivityService final : public ImmediateAsyncService, public virtual IActivityService {};

namespace Input {
class InputService final : public ImmediateService, public virtual IInputService {};
}
namespace FilteredLoggerConfigurator {
class LoggerConfiguratorService final : public ImmediateAsyncService, public virtual ILoggerConfiguratorService {};
}

namespace Native {
/// Crash reporting that records nothing.
class PlaceholderCrashlyticsService final : public ImmediateAsyncService, public virtual IFirebaseCrashlyticsService {
public:
    void SetCustomKey(const std::string&, const std::string&) override {}
    void SetCustomKey(const std::string&, int) override {}
    void SetCustomKey(const std::string&, float) override {}
    void SetCustomKey(const std::string&, bool) override {}
    void LogMessage(const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void LogException(const std::exception&) override {}
    void SetCrashlyticsCollectionEnabled(bool) override {}
    void CrashlyticsCrash() override {}
};

/// Push messages that never arrive.
class PlaceholderMessagingService final : public ImmediateAsyncService, public virtual IFirebaseMessagingService {
public:
    Engine::Event<>& MessageReceived() override { return messageReceived_; }
    Engine::Event<const std::string&>& TokenReceived() override { return tokenReceived_; }
    bool HasData() const override { return false; }
    std::string PushToken() const override { return {}; }
    std::map<std::string, std::string> GetData() const override { return {}; }
    void ClearNotifications() override {}
    void Fetch() override {}

private:
    Engine::Event<> messageReceived_;
    Engine::Event<const std::string&> tokenReceived_;
};
}  // namespace Native


}  // namespace Pelmark
