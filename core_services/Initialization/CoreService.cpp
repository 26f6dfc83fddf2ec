/*
 * Guards the start and stop of a service with a flag, so that a derived class's hooks run only in
 * the right state. The synchronous base changes the flag when the hook returns; the asynchronous
 * one leaves that to a callback, which then raises the matching event.
 */
#include "core_services/Initialization/CoreService.h"

#include <memory>
#include <typeindex>

#include "core_services/logging/Log.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark {
namespace {

std::string FullNameOf(const ICoreServiceBase& service) {
    if (const auto* type = Engine::TypeRegistry::Get(std::type_index(typeid(service)))) return type->fullName;
    return typeid(service).name();
}

void WarnAlreadyInitialized(const ICoreServiceBase& service) {
    Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.", FullNameOf(service));
}

void WarnNotInitialized(const ICoreServiceBase& service) {
    Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.", FullNameOf(service));
}

}  // namespace

void CoreService::Initialize() {
    if (isInitialized_) {
        WarnAlreadyInitialized(*this);
        return;
    }
    InitializeService();
    // Set last, so an exception from the hook leaves the service uninitialized and a later call
    // can try again.
    isInitialized_ = true;
}

void CoreService::Deinitialize() {
    if (!isInitialized_) {
        WarnNotInitialized(*this);
        return;
    }
    DeinitializeService();
    isInitialized_ = false;
}

void AsyncCoreService::Initialize() {
    if (isInitialized_) {
        WarnAlreadyInitialized(*this);
        return;
    }
    willInitialize_.Invoke();
    // A service that reports twice is answered once.
    auto answered = std::make_shared<bool>(false);
    // The guard is shared because std::function may copy the lambda and the copies must agree on
    // one answer. The captured this means the service has to outlive the callback.
    InitializeService([this, answered](bool succeeded) {
        if (std::exchange(*answered, true)) return;
        // Changed before the events, so their handlers already see the new state.
        isInitialized_ = succeeded;
        if (succeeded) initializationSucceeded_.Invoke();
        else initializationFailed_.Invoke();
    });
}

void AsyncCoreService::Deinitialize() {
    if (!isInitialized_) {
        WarnNotInitialized(*this);
        // Raised even though nothing stopped; a caller waiting for the event would otherwise never
        // continue.
        deinitialized_.Invoke();
        return;
    }
    willDeinitialize_.Invoke();
    auto answered = std::make_shared<bool>(false);
    DeinitializeService([this, answered] {
        if (std::exchange(*answered, true)) return;
        isInitialized_ = false;
        deinitialized_.Invoke();
    });
}

}  // namespace Pelmark
