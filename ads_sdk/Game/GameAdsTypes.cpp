/*
 * Connects the advert policy in AdsConfig to the type registry and to the interfaces through which
 * the framework and the UI ask about adverts. RegisterGameAdsTypes describes the config types and
 * ties the static reset to the runtime's; InstallGameAdverts registers the adapters and starts
 * listening for the end of the remote fetch. The adapters look up AdsConfig or RemoteConfig on
 * each request instead of keeping a pointer. Video answers given during the request itself go
 * through one shared queue that is emptied on the next frame.
 */
#include "ads_sdk/Game/GameAdsTypes.h"

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

#include "ads_sdk/Game/AdsConfig.h"
#include "ads_sdk/Game/GameAnalytics.h"
#include "ads_sdk/Game/RemoteConfig.h"
#include "ads_sdk/Game/Monetization/InternetConnection.h"
#include "ads_sdk/Game/Splash/SplashScreen.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Runtime.h"
#include "game_framework/toolbox/MethodInvoker.h"
#include "ui/windows/InterstitialUILocker.h"
#include "ui/windows/Window.h"

namespace GamePlay::Monetization {

namespace {
using Engine::TypeRegistry;
using GameCore::Ads::VideoAdType;

// Its address matters, not its value: it stands for both target and operation in the reset
// handler's key, so a handler built from a lambda can still be found and removed.
const char kResetTag = 0;

std::string Seconds(float value) {
    return std::isfinite(value) && value >= 0 ? "" : "must be a number of seconds, 0 or more";
}
std::string NotNegative(int value) { return value >= 0 ? "" : "must be 0 or more"; }

/// Calls passed on to the next frame, in the order they came.
std::deque<std::function<void()>>& Pending() {
    static std::deque<std::function<void()>> calls;
    return calls;
}

// Queued answers are dropped along with the static state, so callbacks from before the reset do
// not run after it.
void ResetGameAdsState() {
    AdsConfig::ResetStatics();
    Analytics::RemoteConfig::Reset();
    Analytics::GameEvents::Reset();
    Pending().clear();
}

void RunPending(const std::vector<std::any>&) {
    // The queue is moved out before anything runs. A callback that asks for another video then
    // adds to an empty queue, which schedules a new run, and the loop below never walks a
    // container that is growing. The clear is needed because a moved-from deque has no guaranteed
    // contents.
    auto calls = std::move(Pending());
    Pending().clear();
    for (auto& call : calls)
        if (call) call();
}

void RunNextFrame(std::function<void()> call) {
    auto* invoker = GameCore::Utils::MethodInvoker::Instance();
    if (!invoker) return;
    // Only the call that finds the queue empty schedules a run; later ones join it. Three calls in
    // one frame give one RunPending, which runs them in order. The test must therefore come before
    // the push.
    if (Pending().empty())
        invoker->CallAfterFrames(GameCore::Utils::MethodInvoker::Method(&RunPending), 0);
    Pending().push_back(std::move(call));
}

/// The policy as the framework's reward buttons see it. The framework is
/// promised that no callback runs inside ShowVideoAd and that exactly one of
/// success or failure follows: answers the policy gives at once (not ready,
/// too soon, no entry of the type) are passed on at the next frame, in order.
class PolicyRewardedVideos final : public GameCore::Ads::IRewardedVideos {
public:
    bool IsAvailable(VideoAdType type) override {
        AdsConfig* config = AdsConfig::Instance();
        return config && config->IsAvailable(type);
    }

    void ShowVideoAd(VideoAdType type, std::function<void()> displayed, std::function<void()> success,
                     std::function<void()> failed) override {
        // Shared by the relays and true until this method returns. It lives on the heap because
        // the callbacks can fire long after this stack frame is gone.
        auto inside = std::make_shared<bool>(true);
        // Wraps a callback so that it picks its route when it fires: queued for the next frame
        // while ShowVideoAd is still running, called directly afterwards. An empty callback is
        // accepted on both routes.
        auto relay = [inside](std::function<void()> call) -> std::function<void()> {
            return [inside, call = std::move(call)] {
                if (!*inside) {
                    if (call) call();
                    return;
                }
                RunNextFrame(call);
            };
        };
        AdsConfig* config = AdsConfig::Instance();
        // With no config, or no entry for the type, the failure goes through the same relay. The
        // flag is still true at that point, so the caller hears of it on the next frame and not
        // inside its own call.
        if (config && config->VideoConfig(type)) config->ShowVideoAd(type, relay(displayed), relay(success), relay(failed));
        else relay(failed)();
        *inside = false;
    }

    bool ReviewMode() override {
        AdsConfig* config = AdsConfig::Instance();
        return config && config->ReviewMode();
    }
};

/// Remote configuration as the framework sees it: ready once a fetch ended.
class PolicyRemoteValues final : public GameCore::Ads::IRemoteValues {
public:
    bool IsReady() override { return Analytics::RemoteConfig::IsFetchEnded(); }
    std::optional<std::string> Get(const std::string& key) override {
        std::string text = Analytics::RemoteConfig::GetRemoteValue(key);
        // Empty text counts as no value, so a key set to an empty string looks the same to the
        // framework as a key that is absent.
        if (text.empty()) return std::nullopt;
        return text;
    }
    // Can run repeatedly: old handlers are removed first, so each event holds one. If the fetch
    // has already ended, nothing is subscribed and no notice is sent, since IsReady answers true
    // from then on.
    void Listen() {
        using Analytics::RemoteConfig;
        RemoteConfig::RemoveRemoteConfigReady(RemoteConfig::Handler(this, &PolicyRemoteValues::FetchEnded));
        RemoteConfig::RemoveRemoteConfigFailed(RemoteConfig::Handler(this, &PolicyRemoteValues::FetchEnded));
        notified = RemoteConfig::IsFetchEnded();
        if (notified) return;
        RemoteConfig::AddRemoteConfigReady(RemoteConfig::Handler(this, &PolicyRemoteValues::FetchEnded));
        RemoteConfig::AddRemoteConfigFailed(RemoteConfig::Handler(this, &PolicyRemoteValues::FetchEnded));
    }
    // Handles both outcomes, because a failed fetch also ends the wait. Both subscriptions are
    // dropped at the first one.
    void FetchEnded() {
        using Analytics::RemoteConfig;
        RemoteConfig::RemoveRemoteConfigReady(RemoteConfig::Handler(this, &PolicyRemoteValues::FetchEnded));
        RemoteConfig::RemoveRemoteConfigFailed(RemoteConfig::Handler(this, &PolicyRemoteValues::FetchEnded));
        if (notified) return;
        // Set before the notice goes out, so a listener that leads back here does not cause a
        // second one.
        notified = true;
        GameCore::Ads::RemoteValues::NotifyReady();
    }

private:
    bool notified = false;
};

class PolicyInterstitialNotice final : public UI::IInterstitialNotice {
public:
    bool InterstitialWillShow() const override {
        // Asks for Existing() where the other adapters use Instance(). Without a config the answer
        // is no.
        AdsConfig* config = AdsConfig::Existing();
        return config && config->InterstitialWillShow();
    }
};

// One object for the whole process, created on first use. Its fixed address is what
// UninstallGameAdverts compares with the registered pointer.
PolicyRewardedVideos& Videos() {
    static PolicyRewardedVideos videos;
    return videos;
}
PolicyRemoteValues& Values() {
    static PolicyRemoteValues values;
    return values;
}
}  // namespace

void RegisterGameAdsTypes() {
    SplashScreen::RegisterSplashTypes();
    RegisterInternetConnectionTypes();
    // The enumerators end in an underscore because "or" and "and" are reserved words in C++; the
    // registered names are the plain words.
    TypeRegistry::Enum<AdsConfig::AdIntervalDependency>(
        "GamePlay.Monetization.AdsConfig.AdIntervalDependency",
        {{"or", AdsConfig::AdIntervalDependency::or_}, {"and", AdsConfig::AdIntervalDependency::and_}});
    TypeRegistry::Class<VideoAdConfig>("GamePlay.Monetization.VideoAdConfig")
        .Field<&VideoAdConfig::placement>("placement")
        .Field<&VideoAdConfig::type>("type");
    // The strings are the names the registry knows the fields by, so their spelling, odd or not,
    // has to agree with the data that uses them. The checks at the end attach the validators above
    // to the numeric settings.
    TypeRegistry::Class<AdsConfig>("GamePlay.Monetization.AdsConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&AdsConfig::infoMessage>("infoMessage")
        .Field<&AdsConfig::reviewModeAppVersion>("reviewModeAppVersion")
        .Field<&AdsConfig::showAdsSinceChunk>("showAdsSinceChunk")
        .Field<&AdsConfig::showBanner>("showBanner")
        .Field<&AdsConfig::showBannerOnFirstSession>("showBannerOnFirstSession")
        .Field<&AdsConfig::bannerGameStates>("bannerGameStates")
        .Field<&AdsConfig::showInterstitial>("showInterstitial")
        .Field<&AdsConfig::interstitialPlacement>("interstitialPlacement")
        .Field<&AdsConfig::showInterstitialOnFirstSession>("showInterstitialOnFirstSession")
        .Field<&AdsConfig::timeBetweenInterstitial>("timeBetweenInterstitial")
        .Field<&AdsConfig::callsBetweenInterstitals>("callsBetweenInterstitals")
        .Field<&AdsConfig::showInterstitialDelay>("showInterstitialDelay")
        .Field<&AdsConfig::adIntervalDependency>("adIntervalDependency")
        .Field<&AdsConfig::vintorNewInterestialSystem>("vintorNewInterestialSystem")
        .Field<&AdsConfig::timeToNextInterstitialAfterReset>("timeToNextInterstitialAfterReset")
        .Field<&AdsConfig::interstitialGameStates>("interstitialGameStates")
        .Field<&AdsConfig::videoAdsConfigs>("videoAdsConfigs")
        .Field<&AdsConfig::videoNotAvailableMessage>("videoNotAvailableMessage")
        .Field<&AdsConfig::videoNotAvailableMessageDuration>("videoNotAvailableMessageDuration")
        .Field<&AdsConfig::rewardedVideoResetsInterstitialDelay>("rewardedVideoResetsInterstitialDelay")
        .Field<&AdsConfig::editorShowSuccess>("editorShowSuccess")
        .Check<&AdsConfig::timeBetweenInterstitial>("timeBetweenInterstitial", Seconds)
        .Check<&AdsConfig::callsBetweenInterstitals>("callsBetweenInterstitals", NotNegative)
        .Check<&AdsConfig::showInterstitialDelay>("showInterstitialDelay", Seconds)
        .Check<&AdsConfig::timeToNextInterstitialAfterReset>("timeToNextInterstitialAfterReset", Seconds)
        .Check<&AdsConfig::videoNotAvailableMessageDuration>("videoNotAvailableMessageDuration", Seconds);

    auto& onReset = Engine::Runtime::OnReset();
    // Removing the key first leaves one reset handler however often the types are registered.
    onReset.RemoveKey(Engine::DelegateKey::Make(&kResetTag, &kResetTag));
    onReset.Add(Engine::Delegate<void()>::Keyed(&kResetTag, &kResetTag, [] { ResetGameAdsState(); }));
}

void InstallGameAdverts() {
    GameCore::Ads::RewardedVideos::Register(&Videos());
    GameCore::Ads::RemoteValues::Register(&Values());
    // Comes after the registration, so the provider is already in place when the fetch ends and
    // RemoteValues is notified.
    Values().Listen();
    UI::InterstitialUILocker::SetPolicy(std::make_shared<PolicyInterstitialNotice>());
    Analytics::GameEvents::Install();
    AdsConfig::Instance();
}

void UninstallGameAdverts() {
    // Unregisters an adapter only while it is still the current one, so a provider that someone
    // else registered later stays. The interstitial policy has no such test and is cleared in any
    // case.
    if (GameCore::Ads::RewardedVideos::Current() == &Videos()) GameCore::Ads::RewardedVideos::Register(nullptr);
    if (GameCore::Ads::RemoteValues::Current() == &Values()) GameCore::Ads::RemoteValues::Register(nullptr);
    UI::InterstitialUILocker::SetPolicy(nullptr);
}

}  // namespace GamePlay::Monetization
