/*
 * Runs cross promotion as a service: it owns the four unit controllers, the advert filter, the
 * download manager, the waterfall source and the impression and click targets. InitializeService
 * reads the configuration, creates the source and the targets, and finally lets the source reach
 * the controllers. Advert requests go through the controller of their unit and are refused until
 * started_ is set. Impressions and clicks are offered to the targets one after another until one
 * handles them.
 */
#include "cross_promotion/CrossPromoService.h"

#include <algorithm>
#include <exception>

#include "core_services/Initialization/Core.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Log.h"
#include "core_services/utility/ReflectionUtility.h"
#include "cross_promotion/Assets/AssetsDownloadManager.h"
#include "cross_promotion/Controllers/AdUnitControllerBase.h"
#include "cross_promotion/Filters/LocalAdFilter.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::CrossPromo {
namespace {

// A static inside a function is built on first use, so a factory can be set from another file's
// static initialisation too.
CrossPromoService::ControllerFactory& Factory() {
    static CrossPromoService::ControllerFactory factory;
    return factory;
}

// A factory may answer null for units it does not know; the plain UnitController then takes over,
// so the result is never null.
std::shared_ptr<IAdUnitController> MakeController(AdUnit unit) {
    if (auto& factory = Factory())
        if (auto controller = factory(unit)) return controller;
    return std::make_shared<UnitController>(unit);
}

/// A new instance of every concrete registered type implementing T, highest priority first.
template <typename T>
std::vector<std::shared_ptr<T>> CreateTargets() {
    std::vector<std::shared_ptr<T>> targets;
    const Engine::TypeInfo* contract = Engine::TypeRegistry::Get<T>();
    // An interface that was not registered gives an empty list, not an error.
    if (!contract) return targets;
    for (const Engine::TypeInfo* type : Engine::TypeRegistry::Types()) {
        // Leaves out the interface itself and whatever cannot be instantiated, before the
        // assignability test.
        if (type == contract || type->isAbstract || !type->create || type->category == Engine::TypeCategory::Interface)
            continue;
        if (!type->IsAssignableTo(contract)) continue;
        if (auto target = type->CreateAs<T>()) {
            target->Initialize();
            targets.push_back(std::move(target));
        }
    }
    // Priority() is read after Initialize(), so a target may settle it there. The stable sort
    // keeps targets of equal priority in registry order: 0, 10, 10 becomes first 10, second 10, 0.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
    return targets;
}

// An exception_ptr can only be looked into by throwing it again. A null pointer, or an exception
// not derived from std::exception, gives "unknown error".
std::string Describe(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace

// Takes effect only for services constructed afterwards, because the constructor asks the factory
// once per unit.
void CrossPromoService::SetControllerFactory(ControllerFactory factory) { Factory() = std::move(factory); }

// All four controllers exist from here on, which is why later code calls them without a null
// check. One from the factory that does not derive from AdUnitControllerBase gets no link to the
// service.
CrossPromoService::CrossPromoService()
    : embeddedSquareController_(MakeController(AdUnit::EmbeddedSquare)),
      interstitialController_(MakeController(AdUnit::Interstitial)),
      bannerController_(MakeController(AdUnit::Banner)),
      rewardedController_(MakeController(AdUnit::Rewarded)),
      adFilter_(std::make_shared<LocalAdFilter>()),
      assetsDownloadManager_(std::make_unique<AssetsDownloadManager>()) {
    // The controllers reach the service's configuration, filter and downloads through it.
    for (auto& controller : {embeddedSquareController_, interstitialController_, bannerController_, rewardedController_})
        if (auto* base = dynamic_cast<AdUnitControllerBase*>(controller.get())) base->SetService(this);
}

// GetAdUnitController hands out shared pointers, so a controller can outlive the service. With the
// link cleared, a later SetWaterfallsData takes its branches for a missing service.
CrossPromoService::~CrossPromoService() {
    for (auto& controller : {embeddedSquareController_, interstitialController_, bannerController_, rewardedController_})
        if (auto* base = dynamic_cast<AdUnitControllerBase*>(controller.get())) base->SetService(nullptr);
}

void CrossPromoService::InitializeService() {
    auto config = Core::Config();
    configNode_ = config ? config->GetDeserializedPropertyTree<Configuration::CrossPromoConfigNode>(
                               Configuration::CrossPromoConfigNode::ConfigNodeKey)
                         : nullptr;
    // The default node allows three downloads at a time but names no source, so the start then
    // ends at the check below.
    if (!configNode_) configNode_ = std::make_shared<Configuration::CrossPromoConfigNode>();
    assetsDownloadManager_->SetMaximumActiveDownloads(configNode_->maximumConcurrentDownloads);

    // Both early returns leave started_ false, so IsAdAvailable answers false and GetAd null.
    if (configNode_->waterfallsSource.empty()) {
        Log::Error("Could not initialize Cross Promo service. The waterfall source is not set!");
        return;
    }
    const Engine::TypeInfo* sourceType = Engine::TypeRegistry::Find(configNode_->waterfallsSource);
    std::shared_ptr<IWaterfallsSource> source;
    if (sourceType && Engine::TypeRegistry::Get<IWaterfallsSource>())
        source = Utility::ReflectionUtility::CreateInstanceAs<IWaterfallsSource>(sourceType);
    // One message covers three cases: a name the registry does not know, an unregistered
    // IWaterfallsSource, and an instance that could not be created as one.
    if (!source) {
        Log::Error(
            "Could not initialize Cross Promo service. The waterfall source instance type is not assignable to "
            "IWaterfallsSource!");
        return;
    }
    // Stored before the other parts start, so DeinitializeService still reaches the source if one
    // of them throws.
    waterfallsSource_ = source;

    // The service counts as started only once every part has started.
    impressionTargets_ = CreateTargets<IImpressionTarget>();
    clickTargets_ = CreateTargets<IClickTarget>();
    adFilter_->Initialize();
    embeddedSquareController_->Initialize();
    bannerController_->Initialize();
    interstitialController_->Initialize();
    rewardedController_->Initialize();
    started_ = true;
    // Comes after started_ is set, so advert queries made while the source is already delivering
    // entries are not refused. The callback holds this, so the source must not use it once the
    // service is gone.
    waterfallsSource_->Initialize([this](AdUnit unit) { return GetAdUnitController(unit); });
}

void CrossPromoService::DeinitializeService() {
    // The source is stopped before the controllers it feeds, and also when the start did not
    // complete.
    if (waterfallsSource_) waterfallsSource_->Deinitialize();
    if (!started_) {
        waterfallsSource_.reset();
        return;
    }
    for (auto& target : impressionTargets_) target->Deinitialize();
    impressionTargets_.clear();
    for (auto& target : clickTargets_) target->Deinitialize();
    clickTargets_.clear();
    embeddedSquareController_->Deinitialize();
    bannerController_->Deinitialize();
    interstitialController_->Deinitialize();
    rewardedController_->Deinitialize();
    adFilter_->Deinitialize();
    assetsDownloadManager_->StopAllDownloads();
    // From here GetAdUnitConfiguration returns null until the next start.
    configNode_.reset();
    waterfallsSource_.reset();
    started_ = false;
}

// The switch has no default, so only a value outside the enum gets to the throw.
std::shared_ptr<IAdUnitController> CrossPromoService::GetAdUnitController(AdUnit unit) const {
    switch (unit) {
        case AdUnit::EmbeddedSquare: return embeddedSquareController_;
        case AdUnit::Banner: return bannerController_;
        case AdUnit::Interstitial: return interstitialController_;
        case AdUnit::Rewarded: return rewardedController_;
    }
    throw std::out_of_range("adUnit");
}

// The result points into configNode_, so it must not be kept across a stop or a new start. Null
// means that no configuration is loaded.
const AdUnitConfiguration* CrossPromoService::GetAdUnitConfiguration(AdUnit unit) const {
    switch (unit) {
        case AdUnit::EmbeddedSquare: return configNode_ ? &configNode_->embeddedSquareConfiguration : nullptr;
        case AdUnit::Banner: return configNode_ ? &configNode_->bannerConfiguration : nullptr;
        case AdUnit::Interstitial: return configNode_ ? &configNode_->interstitialConfiguration : nullptr;
        case AdUnit::Rewarded: return configNode_ ? &configNode_->rewardedConfiguration : nullptr;
    }
    throw std::out_of_range("adUnit");
}

bool CrossPromoService::IsAdAvailable(AdUnit unit) {
    const AdUnitConfiguration* configuration = GetAdUnitConfiguration(unit);
    if (!started_ || !configuration) return false;
    return IsAdAvailable(unit, configuration->defaultPlacementIdentifier);
}

bool CrossPromoService::IsAdAvailable(AdUnit unit, const std::string& placement) {
    // The lookup comes before the started check, so an invalid unit throws even while the service
    // is stopped.
    auto controller = GetAdUnitController(unit);
    if (!started_ || placement.empty()) return false;
    return controller->IsAdAvailableForPlacement(placement);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit unit) {
    const AdUnitConfiguration* configuration = GetAdUnitConfiguration(unit);
    if (!started_ || !configuration) return nullptr;
    return GetAd(unit, configuration->defaultPlacementIdentifier);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit unit, const std::string& placement) {
    auto controller = GetAdUnitController(unit);
    if (!started_ || placement.empty()) return nullptr;
    return controller->GetAdForPlacement(placement);
}

// Without a filter nothing may be shown, the reverse of a controller without a service, which
// shows everything.
bool CrossPromoService::CanShowAd(const AdFilterArgs& args) { return adFilter_ ? adFilter_->CanShowAd(args) : false; }

void CrossPromoService::ExecuteImpression(AdUnit unit, DisplayedAdInfo info) {
    try {
        // Reads the placement before info is moved into the dispatch. If this throws a
        // std::exception, the impression is logged as an error and not sent to the targets.
        GetAdUnitController(unit)->AdvanceQueue(info.placementIdentifier);
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", std::string(e.what()));
        return;
    }
    // Nobody waits for the result; DispatchImpression logs the failures of targets itself.
    auto dispatch = DispatchImpression(unit, std::move(info));
    (void)dispatch;
}

// info is taken by value because a coroutine can run on after its caller's variables are gone.
Engine::Task<void> CrossPromoService::DispatchImpression(AdUnit unit, DisplayedAdInfo info) {
    // The targets are held for the dispatch, so a stop while it waits does not pull them away.
    auto targets = impressionTargets_;
    try {
        for (auto& target : targets) {
            bool handled = false;
            std::exception_ptr error;
            try {
                handled = co_await target->ExecuteImpression(unit, info);
            } catch (...) {
                // The handler only stores the exception, and the loop reports it afterwards.
                // Example: the first target throws, the second returns false and the third true;
                // one warning is logged and the dispatch ends at the third.
                error = std::current_exception();
            }
            if (error) {
                Log::WarningFormat("[cp] Error when processing impression.\n{0}", Describe(error));
                continue;
            }
            if (handled) co_return;
        }
        // Reached when no target handled the impression, which includes an empty list and a list
        // where each one threw.
        Log::Warning("[cp] Could not find suitable target for impression!");
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", std::string(e.what()));
    }
}

// Works like DispatchImpression, but hands its task to the caller and does not move the queue on.
Engine::Task<void> CrossPromoService::ExecuteClickAsync(AdUnit unit, DisplayedAdInfo info) {
    // The copy keeps the loop valid across co_await: clearing clickTargets_ in DeinitializeService
    // would otherwise invalidate its iterators.
    auto targets = clickTargets_;
    try {
        for (auto& target : targets) {
            bool handled = false;
            std::exception_ptr error;
            try {
                handled = co_await target->ExecuteClick(unit, info);
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                Log::WarningFormat("[cp] Error when processing click.\n{0}", Describe(error));
                continue;
            }
            if (handled) co_return;
        }
        Log::Warning("[cp] Could not find suitable target for invoking click!");
    } catch (const std::exception& e) {
        Log::ErrorFormat("[cp] Unexpected error while processing click.\n {0}.", std::string(e.what()));
    }
}

}  // namespace Pelmark::CrossPromo
