#pragma once
// The contracts and bases of framework services, and the attributes that tell
// the service start-up (CoreInitializer) how to find, configure and order them.
//
// A service is a class registered with the engine's type registry that
// implements ICoreService (usually through CoreService or AsyncCoreService):
//
//   class AssetsService : public CoreService, public virtual IAssetsService {
//   protected:
//       void InitializeService() override;    // start synchronously
//       void DeinitializeService() override;
//   };
//
// Attributes are attached at registration (TypeRegistry::Class<T>(...).Attribute(...))
// to a contract or to the implementing class; the class's own attribute wins.
//
// Threading: main thread only. Lifetime: instances are owned by the start-up
// (shared_ptr) from creation until the core is deinitialized.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace Pelmark {

/// Start and stop of one service, as the start-up drives it.
class ICoreServiceBase {
public:
    virtual ~ICoreServiceBase() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
};

/// Marker of every framework service; the type scan looks for its implementations.
class ICoreService : public virtual ICoreServiceBase {};

/// The events of a service that finishes starting or stopping later (on the main thread).
class IAsyncCoreService {
public:
    virtual ~IAsyncCoreService() = default;
    virtual Engine::Event<>& WillInitialize() = 0;
    virtual Engine::Event<>& InitializationSucceeded() = 0;
    virtual Engine::Event<>& InitializationFailed() = 0;
    virtual Engine::Event<>& WillDeinitialize() = 0;
    virtual Engine::Event<>& Deinitialized() = 0;
};

/// A service that starts and stops synchronously.
class CoreService : public virtual ICoreService {
public:
    bool IsInitialized() const override { return isInitialized_; }
    /// Runs InitializeService once; a second call only logs a warning.
    void Initialize() final;
    /// Runs DeinitializeService when initialized; otherwise logs a warning.
    void Deinitialize() final;

protected:
    virtual void InitializeService() = 0;
    virtual void DeinitializeService() = 0;

private:
    bool isInitialized_ = false;
};

/// A service that reports the end of its start (success or failure) and of its
/// stop through a callback, possibly in a later frame.
class AsyncCoreService : public virtual ICoreService, public IAsyncCoreService {
public:
    Engine::Event<>& WillInitialize() override { return willInitialize_; }
    Engine::Event<>& InitializationSucceeded() override { return initializationSucceeded_; }
    Engine::Event<>& InitializationFailed() override { return initializationFailed_; }
    Engine::Event<>& WillDeinitialize() override { return willDeinitialize_; }
    Engine::Event<>& Deinitialized() override { return deinitialized_; }

    bool IsInitialized() const override { return isInitialized_; }
    /// Raises WillInitialize and runs InitializeService; its callback (the first
    /// call only) sets the flag and raises InitializationSucceeded or
    /// InitializationFailed.
    void Initialize() final;
    /// Raises WillDeinitialize and runs DeinitializeService; its callback clears
    /// the flag and raises Deinitialized. When not initialized: a warning, then
    /// Deinitialized at once.
    void Deinitialize() final;

protected:
    virtual void InitializeService(std::function<void(bool)> done) = 0;
    virtual void DeinitializeService(std::function<void()> done) = 0;

private:
    bool isInitialized_ = false;
    Engine::Event<> willInitialize_, initializationSucceeded_, initializationFailed_, willDeinitialize_, deinitialized_;
};

// ---- attributes -------------------------------------------------------------

/// On a contract: the configuration path whose text names the implementing
/// class, and the class used when the configuration names none.
struct ServiceTypeKeyAttribute {
    std::string TypeKey;
    std::string DefaultType;
};

/// Contract or class names the service cannot start without (each must be
/// answered by exactly one service).
struct RequiredServicesAttribute {
    std::vector<std::string> RequiredServicesTypeNames;
};

/// Contract or class names the service starts after, when such services exist.
struct InitializeAfterServicesAttribute {
    std::vector<std::string> ServicesTypeNames;
};

/// Marks an obsolete contract: it also matches services assignable to or from it.
struct ObsoleteAttribute {};

namespace Initialization {

/// On an interface: a class found by the type scan is identified by it.
struct ServiceIdentifyingTypeAttribute {};

/// Whether a failed start of the service fails the whole start-up. A service
/// without the attribute fails it too.
struct ServiceInitializationConfigurationAttribute {
    bool FailCoreInitializationOnServiceInitializationFail = true;
};

}  // namespace Initialization
}  // namespace Pelmark
