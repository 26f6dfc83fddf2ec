#pragma once
// The service start-up behind the Core facade.
//
// Initialize scans the service types, decides which class answers each
// configured contract (the class named at the contract's ServiceTypeKey path
// in the configuration, else its default), orders the services by a
// depth-first sort over their requirements and start-after lists (ties in
// start-list order: scanned classes first, then configured contracts), creates
// them and starts them one after another, each synchronously or through its
// completion event. Deinitialize stops them in reverse order.
//
// Every way a start can end (success, a service that fails, unmet or ambiguous
// requirements, a dependency cycle) ends it: the flags go back to idle (or
// initialized) and the callback gets the result.
//
// Threading: main thread only. Lifetime: the initializer owns the service
// instances; callers that keep a shared_ptr from GetService keep that instance
// alive, but it is stopped with the rest.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_services/Initialization/CoreService.h"
#include "core_services/Initialization/ServiceContracts.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark {
class PropertyTree;
}

namespace Pelmark::Initialization {

using Engine::TypeInfo;

/// Where the start-up finds services: the types to scan, in scan order, and the
/// lookup of a type by name (full name or former name).
struct ServiceTypeSource {
    std::vector<const TypeInfo*> types;
    std::function<const TypeInfo*(std::string_view)> find;

    /// Every registered type, in registration order; names through ReflectionUtility.
    static ServiceTypeSource Registry();
    /// Exactly `types`; names are looked up among them.
    static ServiceTypeSource Of(std::vector<const TypeInfo*> types);
};

/// A slot of the facade that publishes the service answering `type`.
struct FacadeProperty {
    std::string name;
    const TypeInfo* type = nullptr;
    /// Receives the instance viewed as `type` (a pointer to that type), or null.
    std::function<void(std::shared_ptr<void>)> set;
};

/// A list of service types declared by an attribute, resolved by name at start-up.
struct DeclaredTypes {
    std::vector<std::string> names;
    std::vector<const TypeInfo*> types;  // parallel to names; null when no type has the name
};

/// One service of the start list.
class CoreServiceInitializer {
public:
    /// For a configured contract (`contract` carries ServiceTypeKeyAttribute);
    /// the class is resolved from `config` or the contract's default.
    static std::unique_ptr<CoreServiceInitializer> ForContract(const TypeInfo& contract, const PropertyTree* config,
                                                               const ServiceTypeSource& source);
    /// For a concrete class found by the scan.
    static std::unique_ptr<CoreServiceInitializer> ForClass(const TypeInfo& type, const ServiceTypeSource& source);
    ~CoreServiceInitializer();

    const TypeInfo* ServiceType() const { return serviceType_; }
    const TypeInfo* ServiceIdentifyingType() const { return identifyingType_; }
    bool CanCreateInstance() const { return serviceType_ != nullptr; }
    const std::shared_ptr<ICoreService>& ServiceInstance() const { return instance_; }
    bool IsServiceInitialized() const { return isServiceInitialized_; }
    const std::optional<DeclaredTypes>& RequiredServices() const { return required_; }
    const std::optional<DeclaredTypes>& InitializeAfterServices() const { return after_; }
    const FacadeProperty* CorePropertyInfo() const { return property_; }
    void SetCorePropertyInfo(const FacadeProperty* property) { property_ = property; }

    /// Whether this service answers `type` (see the matching rules of the start-up).
    bool Matches(const TypeInfo* type) const;
    /// "Class - IdentifyingType", as dependency errors name it.
    std::string Describe() const;
    /// Whether a failed start of this service fails the start-up.
    bool FailsCoreOnFailure() const;

    /// Creates the instance and publishes it in the facade property.
    void CreateInstance();
    /// Starts the service; `done` is called once with the result (maybe later).
    void InitializeService(std::function<void(bool)> done);
    /// Stops the service; `done` is called once when it has stopped.
    void DeinitializeService(std::function<void()> done);
    /// Forgets the instance and empties the facade property.
    void Release();

    /// The instance viewed as `target`, or null.
    std::shared_ptr<void> InstanceAs(const TypeInfo* target) const;

private:
    CoreServiceInitializer() = default;
    void ReadDependencies(const ServiceTypeSource& source);
    void OnAsyncStarted(bool succeeded);
    void OnAsyncStopped();

    const TypeInfo* serviceType_ = nullptr;
    const TypeInfo* identifyingType_ = nullptr;
    std::shared_ptr<void> object_;  // the instance as its own class
    std::shared_ptr<ICoreService> instance_;
    IAsyncCoreService* async_ = nullptr;
    const FacadeProperty* property_ = nullptr;
    std::optional<DeclaredTypes> required_, after_;
    bool isServiceInitialized_ = false;
    std::function<void(bool)> pendingStart_;
    std::function<void()> pendingStop_;
};

class CoreInitializer {
public:
    /// `facadeName` names the facade in log lines; `properties` are its service slots.
    CoreInitializer(std::string facadeName, std::vector<FacadeProperty> properties, ServiceTypeSource source);
    ~CoreInitializer();
    CoreInitializer(const CoreInitializer&) = delete;
    CoreInitializer& operator=(const CoreInitializer&) = delete;

    /// Starts every service with `config` (the root of the configuration tree;
    /// may be null). `callback` gets the result once the last service started,
    /// or at the first failure. Ignored with a warning while initializing or
    /// initialized.
    void Initialize(std::shared_ptr<const PropertyTree> config, std::function<void(bool)> callback);
    /// Stops the services in reverse start order, then empties the facade
    /// properties and the start list. Called back at once (with a warning) when
    /// not initialized or already deinitializing.
    void Deinitialize(std::function<void()> callback);

    bool IsInitialized() const { return isInitialized_; }
    bool IsInitializing() const { return isInitializing_; }
    bool IsDeinitializing() const { return isDeinitializing_; }

    /// The start list in start order (empty before a start built it).
    const std::vector<std::unique_ptr<CoreServiceInitializer>>& Services() const { return services_; }
    /// Full class names of the services in start order.
    std::vector<std::string> StartOrder() const;

    /// The instance of the first service (in start order) whose class is a T.
    template <typename T>
    std::shared_ptr<T> GetService() const {
        const TypeInfo* target = Engine::TypeRegistry::Get<T>();
        if (!target) return nullptr;
        for (const auto& service : services_)
            if (service->ServiceType() && service->ServiceType()->IsAssignableTo(target))
                return std::static_pointer_cast<T>(service->InstanceAs(target));
        return nullptr;
    }

private:
    struct Sorter;
    void StartWithRemoteConfig();
    void InitializeServices();
    bool BuildStartList(std::vector<std::unique_ptr<CoreServiceInitializer>>& sorted);
    void StartNext();
    void Finish(bool succeeded);
    void StopNext(int index);
    void FinishStop();

    std::string facadeName_;
    std::vector<FacadeProperty> properties_;
    ServiceTypeSource source_;
    std::shared_ptr<const PropertyTree> config_;
    std::shared_ptr<IRemoteConfigHandler> remoteConfigHandler_;
    std::vector<std::unique_ptr<CoreServiceInitializer>> services_;
    std::vector<std::string> ignoredFailureTypes_;
    std::function<void(bool)> pendingInitialize_;
    std::function<void()> pendingDeinitialize_;
    size_t index_ = 0;
    bool isInitialized_ = false, isInitializing_ = false, isDeinitializing_ = false;
    /// Callbacks handed to services check it, so that a late answer after a reset does nothing.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace Pelmark::Initialization
