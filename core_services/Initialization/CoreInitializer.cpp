/*
 * Finds the service classes, sorts them by their declared dependencies, and starts them one after
 * another, later stopping them in reverse. CoreInitializer::Initialize first deals with the
 * optional remote configuration handler, then InitializeServices builds the list, creates all
 * instances and enters StartNext, which moves on each time a service reports its result. A
 * CoreServiceInitializer wraps one service and turns synchronous and event-based services into the
 * same single callback. Callbacks may come late, so they hold a weak pointer to generation_ and do
 * nothing once that start has been replaced or the initializer destroyed. Finish and FinishStop
 * set the flags before they answer the caller.
 */
#include "core_services/Initialization/CoreInitializer.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core_services/config/PropertyTree.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/utility/ReflectionUtility.h"
#include "engine/math/Format.h"

namespace Pelmark::Initialization {
namespace {

// Only the addresses matter: each tag, paired with `this`, identifies one event subscription so
// that Release can remove it.
const char kStartedTag = 0, kFailedTag = 0, kStoppedTag = 0;

const TypeInfo* CoreServiceType() { return Engine::TypeRegistry::Get<ICoreService>(); }

std::string NameOf(const TypeInfo* type) { return type ? type->fullName : std::string("null"); }

/// The text at `path` of the configuration, or "" when there is none.
std::string ReadText(const PropertyTree* config, std::string_view path) {
    if (!config || path.empty() || !config->ContainsPropertyKey(path)) return {};
    const PropertyTree::Leaf* leaf = config->GetLeaf(path);
    return leaf ? leaf->Value() : std::string();
}

// Accepts "true" in any letter case; other text, such as "1" or "yes", and a missing entry count
// as false.
bool ReadBool(const PropertyTree* config, std::string_view path) {
    std::string text = ReadText(config, path);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text == "true";
}

std::vector<std::string> ReadTextList(const PropertyTree* config, std::string_view path) {
    std::vector<std::string> texts;
    if (!config || !config->ContainsPropertyTreeKey(path)) return texts;
    for (const PropertyTree::Leaf& leaf : config->GetPropertyTree(path)->Leaves()) texts.push_back(leaf.Value());
    return texts;
}

// Keeps names and types in step: types[i] belongs to names[i]. A name that is not found still gets
// an entry with a null type, which matches no service, so CheckRequirements can report it by name.
DeclaredTypes Resolve(const std::vector<std::string>& names, const ServiceTypeSource& source) {
    DeclaredTypes declared;
    for (const auto& name : names) {
        declared.names.push_back(name);
        declared.types.push_back(source.find(name));
    }
    return declared;
}

// For the items A and B the text grows from 'A' to 'A', 'B'; an empty list gives an empty string.
std::string Quoted(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "'" : ", '") + item + "'";
    return text;
}

}  // namespace

// ---- type source --------------------------------------------------------------

ServiceTypeSource ServiceTypeSource::Registry() {
    return {Engine::TypeRegistry::Types(),
            [](std::string_view name) { return Utility::ReflectionUtility::GetTypeIncludingFormerNames(name); }};
}

ServiceTypeSource ServiceTypeSource::Of(std::vector<const TypeInfo*> types) {
    ServiceTypeSource source;
    source.types = std::move(types);
    // The lambda owns a copy of the list, so it keeps working after the source object is moved or
    // gone. Current names are tried over the whole list before former names, so a type that has
    // taken over another type's old name wins under that name.
    source.find = [list = source.types](std::string_view name) -> const TypeInfo* {
        for (const TypeInfo* type : list)
            if (type->fullName == name) return type;
        for (const TypeInfo* type : list)
            if (std::find(type->formerNames.begin(), type->formerNames.end(), name) != type->formerNames.end())
                return type;
        return nullptr;
    };
    return source;
}

// ---- one service ----------------------------------------------------------------

std::unique_ptr<CoreServiceInitializer> CoreServiceInitializer::ForContract(const TypeInfo& contract,
                                                                            const PropertyTree* config,
                                                                            const ServiceTypeSource& source) {
    std::unique_ptr<CoreServiceInitializer> service(new CoreServiceInitializer());
    service->identifyingType_ = &contract;
    const auto* key = contract.GetOwnAttribute<ServiceTypeKeyAttribute>();
    if (!key) {
        Log::ErrorFormat("Cannot Initialize Service of type {0}. No 'ServiceTypeKeyAttribute' found on it.",
                         contract.fullName);
        return service;
    }
    // The name in the configuration goes before the contract's default. Which of the two was used
    // also decides whether a class that is not found is an error or just a note.
    std::string className = ReadText(config, key->TypeKey);
    const bool configured = !className.empty();
    if (!configured) className = key->DefaultType;
    if (!className.empty()) {
        service->serviceType_ = source.find(className);
        // A class the configuration names must exist; a contract whose default class this
        // build does not contain simply has no service.
        if (!service->serviceType_ && configured)
            Log::ErrorFormat(
                "The reflected type {0} was not found in Assembly. This might have happened because of namespace "
                "change. Please verify your 'Services Facade Config'",
                className);
        else if (!service->serviceType_)
            Log::InfoFormat("No service for {0}: its default class {1} is not part of this build.", contract.fullName,
                            className);
    }
    // Has to follow the choice of serviceType_, because the attributes of the class are looked at
    // before those of the contract.
    service->ReadDependencies(source);
    return service;
}

std::unique_ptr<CoreServiceInitializer> CoreServiceInitializer::ForClass(const TypeInfo& type,
                                                                         const ServiceTypeSource& source) {
    std::unique_ptr<CoreServiceInitializer> service(new CoreServiceInitializer());
    service->serviceType_ = &type;
    service->identifyingType_ = &type;
    // Climbs from the class to its bases and takes the first interface marked as identifying. The
    // outer condition ends the climb as soon as one is found; if there is none, the class
    // identifies itself.
    for (const TypeInfo* t = &type; t && service->identifyingType_ == &type; t = t->base)
        for (const auto& i : t->interfaces)
            if (i.type->GetOwnAttribute<ServiceIdentifyingTypeAttribute>()) {
                service->identifyingType_ = i.type;
                break;
            }
    service->ReadDependencies(source);
    return service;
}

CoreServiceInitializer::~CoreServiceInitializer() { Release(); }

// Looks for each attribute on the class first and on the identifying type second; the first one
// found is used whole, and the two are not merged. An attribute that is absent gives nullopt,
// which differs from one with an empty list: Sorter::Dependencies falls back to a default set only
// for the former.
void CoreServiceInitializer::ReadDependencies(const ServiceTypeSource& source) {
    // The null pointer passed as `attribute` is never read; it just carries the attribute type
    // into the lambda.
    auto read = [&](auto attribute, auto member) -> std::optional<DeclaredTypes> {
        using A = std::remove_pointer_t<decltype(attribute)>;
        for (const TypeInfo* t : {serviceType_, identifyingType_})
            if (const A* found = t ? t->template GetOwnAttribute<A>() : nullptr) return Resolve(found->*member, source);
        return std::nullopt;
    };
    required_ = read(static_cast<RequiredServicesAttribute*>(nullptr), &RequiredServicesAttribute::RequiredServicesTypeNames);
    after_ = read(static_cast<InitializeAfterServicesAttribute*>(nullptr), &InitializeAfterServicesAttribute::ServicesTypeNames);
}

// Normally the type has to be exactly the service's class or its identifying type. A type marked
// obsolete also matches when it and the identifying type are related by inheritance in either
// direction, so dependencies declared on an old contract still find the service.
bool CoreServiceInitializer::Matches(const TypeInfo* type) const {
    if (!type) return false;
    if (serviceType_ == type || identifyingType_ == type) return true;
    return type->GetOwnAttribute<ObsoleteAttribute>() && identifyingType_ &&
           (identifyingType_->IsAssignableTo(type) || type->IsAssignableTo(identifyingType_));
}

std::string CoreServiceInitializer::Describe() const { return NameOf(serviceType_) + " - " + NameOf(identifyingType_); }

// The class's attribute overrides the contract's, and without either a failure of this service
// fails the whole start.
bool CoreServiceInitializer::FailsCoreOnFailure() const {
    for (const TypeInfo* t : {serviceType_, identifyingType_})
        if (const auto* config = t ? t->GetOwnAttribute<ServiceInitializationConfigurationAttribute>() : nullptr)
            return config->FailCoreInitializationOnServiceInitializationFail;
    return true;
}

// Creates the object and checks that it is both an ICoreService and the identifying type. CastTo
// gives the address of the wanted part, which can differ from the object's own address under
// multiple inheritance, so each view is cast separately. A missing class or factory leaves the
// object null and takes the error branch.
void CoreServiceInitializer::CreateInstance() {
    Release();
    std::shared_ptr<void> object = serviceType_ && serviceType_->create ? serviceType_->create() : nullptr;
    void* asService = object ? serviceType_->CastTo(object.get(), CoreServiceType()) : nullptr;
    void* asContract = object ? serviceType_->CastTo(object.get(), identifyingType_) : nullptr;
    if (asService && asContract) {
        object_ = object;
        // Shares ownership with object_ while pointing at the ICoreService part, so either pointer
        // keeps the whole object alive.
        instance_ = std::shared_ptr<ICoreService>(object, static_cast<ICoreService*>(asService));
        // A plain pointer into the object held by instance_; it is valid only as long as that one
        // is, which is why Release uses it before dropping the instance.
        async_ = dynamic_cast<IAsyncCoreService*>(instance_.get());
        if (async_) {
            async_->InitializationSucceeded().Add(Engine::Delegate<void()>::Keyed(this, &kStartedTag, [this] { OnAsyncStarted(true); }));
            async_->InitializationFailed().Add(Engine::Delegate<void()>::Keyed(this, &kFailedTag, [this] { OnAsyncStarted(false); }));
            async_->Deinitialized().Add(Engine::Delegate<void()>::Keyed(this, &kStoppedTag, [this] { OnAsyncStopped(); }));
        }
    } else {
        Exceptions::Throw(std::runtime_error(Engine::Format(
            "'{0}' is not an implementation of '{1}'. Invalid 'Services Facade Config'.", NameOf(serviceType_),
            NameOf(identifyingType_))));
    }
    // The facade property is filled at creation, not at start. As InitializeServices creates all
    // instances before starting the first, a service can be visible through the facade before it
    // is initialized.
    if (property_) property_->set(InstanceAs(identifyingType_));
}

// Can be called repeatedly: a second call finds nothing to remove. The events are unsubscribed
// first, while the instance still exists, and the property is emptied only if there was an
// instance. Pending callbacks are dropped without being called.
void CoreServiceInitializer::Release() {
    if (async_) {
        auto none = [] {};
        // The body passed here is empty, as the subscription is recognised by `this` and the tag.
        async_->InitializationSucceeded().Remove(Engine::Delegate<void()>::Keyed(this, &kStartedTag, none));
        async_->InitializationFailed().Remove(Engine::Delegate<void()>::Keyed(this, &kFailedTag, none));
        async_->Deinitialized().Remove(Engine::Delegate<void()>::Keyed(this, &kStoppedTag, none));
    }
    if (property_ && instance_) property_->set(nullptr);
    async_ = nullptr;
    instance_.reset();
    object_.reset();
    isServiceInitialized_ = false;
    pendingStart_ = nullptr;
    pendingStop_ = nullptr;
}

std::shared_ptr<void> CoreServiceInitializer::InstanceAs(const TypeInfo* target) const {
    void* cast = object_ ? serviceType_->CastTo(object_.get(), target) : nullptr;
    return cast ? std::shared_ptr<void>(object_, cast) : nullptr;
}

// Reports the result through `done`: at once if the service is already initialized, has no
// instance or is synchronous, and from OnAsyncStarted if it is asynchronous. A synchronous service
// signals failure by still not being initialized after Initialize returns.
void CoreServiceInitializer::InitializeService(std::function<void(bool)> done) {
    if (isServiceInitialized_) {
        done(true);
    } else if (async_) {
        // Stored before Initialize is called, because the service may raise its event from within
        // that call.
        pendingStart_ = std::move(done);
        Log::InfoFormat("Will initialize service async: {0}", NameOf(identifyingType_));
        instance_->Initialize();
    } else if (instance_) {
        if (serviceType_->ShortName() != "EditorLoggerConfiguratorService")
            Log::InfoFormat("Will initialize service synch: {0}", NameOf(identifyingType_));
        instance_->Initialize();
        isServiceInitialized_ = instance_->IsInitialized();
        done(isServiceInitialized_);
    } else {
        done(false);
    }
}

void CoreServiceInitializer::OnAsyncStarted(bool succeeded) {
    isServiceInitialized_ = succeeded;
    // Only the first answer to a start counts.
    if (auto done = std::exchange(pendingStart_, nullptr)) done(succeeded);
}

// Calls the service's Deinitialize whenever there is an instance, even if its start failed and the
// failure was tolerated. Without an instance it answers at once.
void CoreServiceInitializer::DeinitializeService(std::function<void()> done) {
    if (!instance_) {
        done();
    } else if (async_) {
        pendingStop_ = std::move(done);
        instance_->Deinitialize();
    } else {
        instance_->Deinitialize();
        isServiceInitialized_ = false;
        done();
    }
}

void CoreServiceInitializer::OnAsyncStopped() {
    isServiceInitialized_ = false;
    // Emptied before the call, so a repeated Deinitialized event finds no callback and the stop
    // moves on just once.
    if (auto done = std::exchange(pendingStop_, nullptr)) done();
}

// ---- the start-up ---------------------------------------------------------------

CoreInitializer::CoreInitializer(std::string facadeName, std::vector<FacadeProperty> properties,
                                 ServiceTypeSource source)
    : facadeName_(std::move(facadeName)), properties_(std::move(properties)), source_(std::move(source)) {}

CoreInitializer::~CoreInitializer() {
    // Expires the weak pointers first, so a callback that arrives while the services are being
    // destroyed returns before it touches this object.
    generation_.reset();
    services_.clear();
}

std::vector<std::string> CoreInitializer::StartOrder() const {
    std::vector<std::string> names;
    for (const auto& service : services_) names.push_back(NameOf(service->ServiceType()));
    return names;
}

// Both refusals return without calling `callback`; only an accepted start is answered, through
// Finish.
void CoreInitializer::Initialize(std::shared_ptr<const PropertyTree> config, std::function<void(bool)> callback) {
    if (isInitialized_) {
        Log::Warning("Core is already initialized. Cannot initialize it again until it's deinitialized.");
        return;
    }
    if (isInitializing_) {
        Log::Warning(
            "Core is in process of initialization. Cannot Initialize it again until current initialization process "
            "fails or until it's deinitialized.");
        return;
    }
    isInitializing_ = true;
    pendingInitialize_ = std::move(callback);
    config_ = std::move(config);
    // Replacing the pointer expires the weak copies held by callbacks of an earlier start, so a
    // late answer from that start cannot advance this one.
    generation_ = std::make_shared<int>(0);
    StartWithRemoteConfig();
}

// A handler is used only if the facade has a property for it, the configuration names its class,
// and the created object really implements the contract. If one of these does not hold, the
// services start without a handler and no error is raised here.
void CoreInitializer::StartWithRemoteConfig() {
    const TypeInfo* handlerType = Engine::TypeRegistry::Get<IRemoteConfigHandler>();
    auto property = std::find_if(properties_.begin(), properties_.end(),
                                 [&](const FacadeProperty& p) { return handlerType && p.type == handlerType; });
    std::string name = ReadText(config_.get(), "servicesFacade/remoteConfigHandlerTypeName");
    const TypeInfo* type = property != properties_.end() && !name.empty() ? source_.find(name) : nullptr;
    std::shared_ptr<void> object = type && type->create ? type->create() : nullptr;
    void* cast = object ? type->CastTo(object.get(), handlerType) : nullptr;
    if (!cast) {
        InitializeServices();
        return;
    }
    remoteConfigHandler_ = std::shared_ptr<IRemoteConfigHandler>(object, static_cast<IRemoteConfigHandler*>(cast));
    property->set(std::shared_ptr<void>(object, cast));
    if (ReadBool(config_.get(), "servicesFacade/waitForRemoteConfig")) {
        std::weak_ptr<int> alive = generation_;
        remoteConfigHandler_->Initialize([this, alive] {
            if (!alive.expired() && isInitializing_ && services_.empty()) InitializeServices();
        });
    } else {
        // Without the wait flag the handler gets no callback and the services do not depend on its
        // result.
        remoteConfigHandler_->Initialize(nullptr);
        InitializeServices();
    }
}

void CoreInitializer::InitializeServices() {
    // A start after a failed one: the services the failed start left running stop first,
    // so that nothing runs twice.
    for (auto it = services_.rbegin(); it != services_.rend(); ++it)
        if ((*it)->IsServiceInitialized() && (*it)->ServiceInstance()) (*it)->ServiceInstance()->Deinitialize();
    services_.clear();

    // Covers diagnostics, list building and instance creation. It ends before StartNext, which
    // catches the exceptions of each service itself and can name the one that failed.
    try {
        if (config_ && config_->ContainsPropertyTreeKey("diagnostics"))
            Exceptions::Initialize(config_->GetPropertyTree("diagnostics"));
        else
            Exceptions::Initialize(nullptr);
        ignoredFailureTypes_ = ReadTextList(config_.get(), "servicesFacade/ignoredInitializationFailureTypes");

        std::vector<std::unique_ptr<CoreServiceInitializer>> sorted;
        if (!BuildStartList(sorted)) {
            Finish(false);
            return;
        }
        services_ = std::move(sorted);
        // If one creation throws, the instances made so far stay in services_ until the next
        // InitializeServices clears them or the initializer is destroyed.
        for (auto& service : services_) service->CreateInstance();
    } catch (const std::exception& e) {
        Log::ErrorFormat("Core initialization failed: {0}", e.what());
        Finish(false);
        return;
    }
    index_ = 0;
    StartNext();
}

/// The depth-first sort of the start list over each service's dependencies.
struct CoreInitializer::Sorter {
    // Both arguments are held by reference and must outlive the sorter. The results are indexes
    // into `list`, so the list must not change until the order has been used.
    Sorter(const std::vector<std::unique_ptr<CoreServiceInitializer>>& list, const std::vector<const TypeInfo*>& keyed)
        : list(list), keyedTypes(keyed), state(list.size(), 0) {}

    const std::vector<std::unique_ptr<CoreServiceInitializer>>& list;
    const std::vector<const TypeInfo*>& keyedTypes;
    std::vector<int> state;  // 0 new, 1 visiting, 2 placed
    std::vector<size_t> order;
    // Cleared by a failed check without stopping the sort, so a single run can log the problems of
    // several services.
    bool requirementsMet = true;
    std::string cycleItem;

    // Gives each matching service once, in list order, however many of the types it matches; null
    // types match nothing.
    std::vector<size_t> MatchesOfAny(const std::vector<const TypeInfo*>& types) const {
        std::vector<size_t> found;
        for (size_t i = 0; i < list.size(); ++i)
            if (std::any_of(types.begin(), types.end(), [&](const TypeInfo* t) { return list[i]->Matches(t); }))
                found.push_back(i);
        return found;
    }

    // With neither attribute, a service depends on the services of all keyed contracts. A required
    // list replaces that default, an after list alone does too, and with both the two are joined.
    // A keyed contract's own service therefore has to declare one of them, if only an empty list,
    // because the default set includes the service itself and Visit counts that as a cycle.
    // Repeated indexes do no harm, since Visit skips a placed service.
    std::vector<size_t> Dependencies(const CoreServiceInitializer& service) {
        const auto& required = service.RequiredServices();
        std::vector<size_t> dependencies = MatchesOfAny(required ? required->types : keyedTypes);
        if (required) CheckRequirements(service, *required);
        if (const auto& after = service.InitializeAfterServices()) {
            if (!required) dependencies.clear();
            // These types only influence the order: one that no service answers is ignored,
            // whereas CheckRequirements rejects it in the required list.
            auto later = MatchesOfAny(after->types);
            dependencies.insert(dependencies.end(), later.begin(), later.end());
        }
        return dependencies;
    }

    // Each required name must be answered by exactly one service. If A has no match and B has two,
    // A is logged as missing, B as ambiguous, and the start is refused after the sort.
    void CheckRequirements(const CoreServiceInitializer& service, const DeclaredTypes& required) {
        std::vector<std::string> missing, ambiguous;
        for (size_t i = 0; i < required.names.size(); ++i) {
            auto count = MatchesOfAny({required.types[i]}).size();
            if (count == 0) missing.push_back(required.names[i]);
            if (count > 1) ambiguous.push_back(required.names[i]);
        }
        if (missing.empty() && ambiguous.empty()) return;
        requirementsMet = false;
        Log::Error([&] {
            std::string text = "Cannot Initialize Core. Services required by '" + service.Describe() +
                               "' are not set up correctly.";
            if (!missing.empty()) text += "\nMissing services': " + Quoted(missing);
            if (!ambiguous.empty()) text += "\nAmbiguous services': " + Quoted(ambiguous);
            return text;
        });
    }

    /// False when a cycle was found (cycleItem names where).
    bool Visit(size_t index) {
        // A service is placed after its dependencies: if A needs B and B needs C, Visit(A) appends
        // C, B, A. Meeting a service in state 1 means the current path has led back to it, which
        // is a cycle.
        if (state[index] == 2) return true;
        if (state[index] == 1) {
            cycleItem = list[index]->Describe();
            return false;
        }
        state[index] = 1;
        for (size_t dependency : Dependencies(*list[index]))
            if (!Visit(dependency)) return false;
        state[index] = 2;
        order.push_back(index);
        return true;
    }
};

// Builds one entry per keyed contract, with its class taken from the configuration or the default,
// and one per remaining concrete service class, then sorts them. `sorted` is filled only on
// success; a cycle or an unmet requirement is logged and gives false.
bool CoreInitializer::BuildStartList(std::vector<std::unique_ptr<CoreServiceInitializer>>& sorted) {
    const TypeInfo* serviceBase = CoreServiceType();
    std::vector<const TypeInfo*> scanned;
    for (const TypeInfo* type : source_.types)
        if (type != serviceBase && type->IsAssignableTo(serviceBase)) scanned.push_back(type);

    std::vector<std::unique_ptr<CoreServiceInitializer>> contracts, classes;
    for (const TypeInfo* type : scanned)
        if (type->GetOwnAttribute<ServiceTypeKeyAttribute>())
            contracts.push_back(CoreServiceInitializer::ForContract(*type, config_.get(), source_));

    std::vector<const TypeInfo*> keyedTypes;
    // Taken before the contracts are moved or dropped, so a contract without a usable class still
    // counts here.
    for (const auto& contract : contracts) keyedTypes.push_back(contract->ServiceIdentifyingType());

    for (const TypeInfo* type : scanned) {
        if (type->category == Engine::TypeCategory::Interface || type->isAbstract) continue;
        // A class that implements a keyed contract enters only through that contract's entry. If
        // two classes implement it and the configuration names one, the other is left out instead
        // of running beside it.
        bool answersContract = std::any_of(keyedTypes.begin(), keyedTypes.end(),
                                           [&](const TypeInfo* contract) { return type->IsAssignableTo(contract); });
        if (!answersContract) classes.push_back(CoreServiceInitializer::ForClass(*type, source_));
    }

    std::vector<std::unique_ptr<CoreServiceInitializer>> list = std::move(classes);
    for (auto& contract : contracts)
        if (contract->CanCreateInstance()) list.push_back(std::move(contract));

    for (auto& service : list) {
        auto property = std::find_if(properties_.begin(), properties_.end(), [&](const FacadeProperty& p) {
            return p.type == service->ServiceIdentifyingType();
        });
        // The service keeps a pointer into properties_, so that vector must not be resized while
        // services exist.
        service->SetCorePropertyInfo(property == properties_.end() ? nullptr : &*property);
    }

    Sorter sorter(list, keyedTypes);
    for (size_t i = 0; i < list.size(); ++i) {
        if (sorter.Visit(i)) continue;
        Log::Error("Core initialization failed. Cyclic dependency between services found. Details can be found in "
                   "inner exception:\n'Cyclic dependency found on item '" + sorter.cycleItem + "''");
        return false;
    }
    if (!sorter.requirementsMet) return false;
    // Moves the entries out by index, which leaves nulls in `list`; the sorter must not be used
    // after this.
    for (size_t index : sorter.order) sorted.push_back(std::move(list[index]));
    return true;
}

// Starts the service at index_ and continues from its answer. With three services index_ runs 0,
// 1, 2, and at 3 the start finishes successfully; an empty list succeeds at once. Synchronous
// services answer inside InitializeService, so these calls nest one level deeper per service.
void CoreInitializer::StartNext() {
    if (index_ >= services_.size()) {
        Finish(true);
        return;
    }
    CoreServiceInitializer* service = services_[index_].get();
    std::weak_ptr<int> alive = generation_;
    // Shared by all copies of `done`, so a service counts once. If an exception escapes after the
    // service has already answered, the done(false) in the catch block has no effect.
    auto answered = std::make_shared<bool>(false);
    auto done = [this, alive, answered, service](bool succeeded) {
        // The weak pointer has to be tested first, as isInitializing_ may be read only while this
        // object exists.
        if (alive.expired() || std::exchange(*answered, true) || !isInitializing_) return;
        const std::string name = NameOf(service->ServiceType());
        Log::InfoFormat("Initialize service of type '{0}'", name);
        // Compared with the full class name, so the configured entries must be full names, not
        // contract names. A failure that is ignored, here or through the service's attribute,
        // moves on just like a success.
        bool ignored = std::find(ignoredFailureTypes_.begin(), ignoredFailureTypes_.end(), name) !=
                       ignoredFailureTypes_.end();
        if (succeeded || !service->FailsCoreOnFailure() || ignored) {
            ++index_;
            StartNext();
        } else {
            Log::ErrorFormat("Core initialization failed. Service that failed to initialize is '{0}'", name);
            Finish(false);
        }
    };
    try {
        service->InitializeService(done);
    } catch (const std::exception& e) {
        Log::ErrorFormat("Service '{0}' threw while initializing: {1}", NameOf(service->ServiceType()), e.what());
        done(false);
    }
}

// The flags are final and the stored callback is taken out before it runs, so the callback may
// start a new initialization. After a failure the services already started are not stopped here;
// the next InitializeServices does that.
void CoreInitializer::Finish(bool succeeded) {
    Log::InfoFormat("'{0}' initialization finished with {1}.", facadeName_, succeeded ? "success" : "failure");
    isInitializing_ = false;
    isInitialized_ = succeeded;
    index_ = 0;
    if (auto callback = std::exchange(pendingInitialize_, nullptr)) callback(succeeded);
}

// In contrast to Initialize, a refused call still runs its callback. When a stop is already under
// way, that callback comes at once and does not wait for the stop to end.
void CoreInitializer::Deinitialize(std::function<void()> callback) {
    if (!isInitialized_) {
        Log::Warning("Cannot start deinitialization process until Core is initialized.");
        if (callback) callback();
        return;
    }
    if (isDeinitializing_) {
        Log::Warning(
            "Core is being deinitialized. Cannot start another deinitialization process until current one is "
            "finished.");
        if (callback) callback();
        return;
    }
    isDeinitializing_ = true;
    pendingDeinitialize_ = std::move(callback);
    Log::InfoFormat("Deinitializing Core class of type '{0}'", facadeName_);
    // The size is converted to a signed number first, so an empty list gives -1 and StopNext goes
    // straight to FinishStop.
    StopNext(static_cast<int>(services_.size()) - 1);
}

// Walks the start order backwards, 2, 1, 0 for three services, so a service stops before the ones
// it depends on. The next stop begins only after the current service has answered.
void CoreInitializer::StopNext(int index) {
    if (index < 0) {
        FinishStop();
        return;
    }
    CoreServiceInitializer* service = services_[static_cast<size_t>(index)].get();
    Log::InfoFormat("Deinitialize service of type '{0}'", NameOf(service->ServiceType()));
    std::weak_ptr<int> alive = generation_;
    auto answered = std::make_shared<bool>(false);
    service->DeinitializeService([this, alive, answered, index] {
        if (alive.expired() || std::exchange(*answered, true)) return;
        StopNext(index - 1);
    });
}

// The remote configuration handler stops after the services, and the clean-up waits for its
// answer. Without a handler the clean-up runs straight away.
void CoreInitializer::FinishStop() {
    auto finish = [this] {
        for (auto& service : services_) service->Release();
        services_.clear();
        for (auto& property : properties_)
            if (remoteConfigHandler_ && property.type == Engine::TypeRegistry::Get<IRemoteConfigHandler>())
                property.set(nullptr);
        remoteConfigHandler_.reset();
        config_.reset();
        isInitialized_ = isInitializing_ = isDeinitializing_ = false;
        // Last step on purpose: services, configuration and flags are already reset, so the
        // callback can call Initialize again.
        if (auto callback = std::exchange(pendingDeinitialize_, nullptr)) callback();
    };
    if (!remoteConfigHandler_) {
        finish();
        return;
    }
    std::weak_ptr<int> alive = generation_;
    remoteConfigHandler_->Deinitialize([alive, finish] {
        if (!alive.expired()) finish();
    });
}

}  // namespace Pelmark::Initialization
