#pragma once
// The configuration nodes of the core itself: "diagnostics" (the soft-failure
// policy; Exceptions reads the raw subtree) and "servicesFacade" (the service
// facade's start-up settings and the implementing class of every configured
// service contract).

#include <string>
#include <vector>

#include "core_services/config/ConfigNode.h"

namespace Pelmark::Config {

class DiagnosticsConfig final : public ConfigNode {
public:
    std::string Key() const override { return "diagnostics"; }
    bool throwExceptions = true;
};

/// Class names of the configured service contracts ("servicesFacade/servicesConfig/...").
struct ServicesConfig {
    std::string dataServiceType;
    std::string pluginsServiceType;
    std::string activityModuleType;
    std::string dateTimeServiceType;
    std::string storeServiceType;
    std::string stateServiceType;
    std::string uiModuleType;
    std::string componentHostServiceType;
    std::string loggerConfiguratorServiceType;
    std::string localizationServiceType;
    std::string inputServiceType;
    std::string audioServiceType;
    std::string assetsServiceType;
    std::string advertsServiceType;
};

class ServicesFacadeConfigNode final : public ConfigNode {
public:
    std::string Key() const override { return "servicesFacade"; }
    bool initializeCoreAutomatically = false;
    std::string remoteConfigHandlerTypeName;
    bool waitForRemoteConfig = false;
    ServicesConfig servicesConfig;
    /// Full class names whose failed start does not fail the core's start.
    std::vector<std::string> ignoredInitializationFailureTypes;
};

}  // namespace Pelmark::Config
