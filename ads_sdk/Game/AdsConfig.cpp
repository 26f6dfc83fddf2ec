/*
 * Turns game-state changes and reward requests into advert calls on one shared IAdsSDK. Instance()
 * or Use() runs Init, which creates that SDK object and then starts the policy at once or leaves
 * relays waiting for the remote fetch. Once started, state events lead to the banner calls
 * directly and to interstitials through a one-frame deferral, the pacing rules and a delay.
 * Rewarded videos take a separate path through ShowVideoAd and the matching entry, and a watched
 * video feeds back into interstitial pacing. The SDK pointer, the next interstitial time and the
 * last video start are static, so they outlast a change of asset until ResetStatics clears them.
 */
#include "ads_sdk/Game/AdsConfig.h"

#include <algorithm>

#include "ads_sdk/Game/GameAnalytics.h"
#include "ads_sdk/Game/RemoteConfig.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Threading/ComponentHostService.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Time.h"
#include "game_framework/GameController.h"
#include "game_framework/sound/Sounds.h"
#include "game_framework/toolbox/MethodInvoker.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/Window.h"

namespace GamePlay::Monetization {

namespace {
using GameCore::GameController;
using GameCore::GameState;
using GameCore::Monetization::AdsEvent;
using GameCore::Monetization::IAdsSDK;
using Analytics::RemoteConfig;

// Holds the one current asset for Instance(), Existing() and Use(). It is a function-local static,
// so it is constructed on first use and does not depend on static initialisation order between
// source files.
Engine::Ref<AdsConfig>& Kept() {
    static Engine::Ref<AdsConfig> instance;
    return instance;
}

bool Contains(const std::vector<GameState>& states, GameState state) {
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool FirstSession() { return GameController::Instance().IsFirstLaunch(); }

void Mute(bool muted) {
    if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->SetMuted(muted);
}

// The asset subscribes to process-wide events through relays keyed by these
// tags, which reach the current asset only while it lives: an asset destroyed
// with its runtime can never be called, and the reset removes the relays.
const char kStateTag = 0, kReadyTag = 0, kFailedTag = 0;

// Each call builds a new delegate, and removal works because the tag identifies it, not the
// object. The lambda captures nothing and looks the asset up when the event fires, so the same
// relay serves whichever asset is current.
Engine::Delegate<void(GameState, const GameCore::StateArgs&)> StateRelay() {
    return Engine::Delegate<void(GameState, const GameCore::StateArgs&)>::Keyed(
        &kStateTag, &kStateTag, [](GameState state, const GameCore::StateArgs& args) {
            if (AdsConfig* config = AdsConfig::Existing()) config->GameStateChanged(state, args);
        });
}
RemoteConfig::Handler ReadyRelay() {
    return RemoteConfig::Handler::Keyed(&kReadyTag, &kReadyTag, [] {
        if (AdsConfig* config = AdsConfig::Existing()) config->GetRemoteParameters();
    });
}
RemoteConfig::Handler FailedRelay() {
    return RemoteConfig::Handler::Keyed(&kFailedTag, &kFailedTag, [] {
        if (AdsConfig* config = AdsConfig::Existing()) config->RemoteFetchFailed();
    });
}

// The reference is taken by value, so the suspended routine owns its copy. It is tested only after
// the wait, because the asset may have gone in the meantime.
Engine::Routine CallAfter(double seconds, Engine::Ref<AdsConfig> config) {
    co_await Engine::Wait::Seconds(seconds);
    if (config) config->ForceShowInterstitial();
}
}  // namespace

// ---- VideoAdConfig ----------------------------------------------------------

std::optional<double> VideoAdConfig::lastTimeShown;

bool VideoAdConfig::IsAvailable() const {
    return AdsConfig::adsSDK && AdsConfig::adsSDK->IsRewardedReady(placement);
}

// Checks readiness first, then the spacing, and only then touches any state. Both refusals return
// before lastTimeShown is written, so a refused request does not lengthen the wait for the next
// one.
void VideoAdConfig::Show(std::function<void()> onDisplayed, std::function<void()> onSuccess,
                         std::function<void()> onFailed) {
    if (!IsAvailable()) {
        if (AdsConfig* config = AdsConfig::Existing()) config->ShowVideoNotAvailable();
        if (onFailed) onFailed();
        return;
    }
    const double now = AdsConfig::Now();
    // The time is shared by all entries. With a last start at 10.0 s, a request at 11.5 s gives
    // 1.5 < 2.0 and is refused, while one at 12.0 s gives exactly 2.0 and goes on.
    if (lastTimeShown && now - *lastTimeShown < kMinimumSecondsBetweenVideos) {
        if (onDisplayed) onDisplayed();
        if (onFailed) onFailed();
        return;
    }
    // This has to come before the new callbacks are stored, because RemoveListeners clears all
    // three. The earlier callbacks are dropped without being called, and its handlers do not pile
    // up beside the new ones.
    if (running) RemoveListeners();  // an earlier video of this entry that never answered
    Analytics::AdsAnalytics::SendRewardedVideoStartedEvent(type);
    lastTimeShown = now;
    displayed = std::move(onDisplayed);
    success = std::move(onSuccess);
    failed = std::move(onFailed);
    running = true;
    // The handlers are registered before the video is requested, so an answer given during the
    // ShowRewarded call itself still reaches them.
    AddListeners();
    AdsConfig::adsSDK->ShowRewarded(placement);
}

// The handlers are bound to this entry's address, and entries live inside the videoAdsConfigs
// vector. That vector must not be resized or reassigned while a video is running. Cancel and fail
// share one handler, so callers cannot tell them apart.
void VideoAdConfig::AddListeners() {
    if (!AdsConfig::adsSDK) return;
    IAdsSDK& ads = *AdsConfig::adsSDK;
    ads.AddListener(AdsEvent::VideoDisplayEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoDisplayed));
    ads.AddListener(AdsEvent::VideoSuccessEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoWatchingSuccess));
    ads.AddListener(AdsEvent::VideoCancelEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoWatchingFailed));
    ads.AddListener(AdsEvent::VideoFailEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoWatchingFailed));
}

// Removal builds handlers equal to those added, so the event and method pairs here must stay in
// step with AddListeners. The callbacks are cleared even without an SDK, so a caller that still
// needs one must move it out first.
void VideoAdConfig::RemoveListeners() {
    if (AdsConfig::adsSDK) {
        IAdsSDK& ads = *AdsConfig::adsSDK;
        ads.RemoveListener(AdsEvent::VideoDisplayEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoDisplayed));
        ads.RemoveListener(AdsEvent::VideoSuccessEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoWatchingSuccess));
        ads.RemoveListener(AdsEvent::VideoCancelEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoWatchingFailed));
        ads.RemoveListener(AdsEvent::VideoFailEvent, IAdsSDK::Handler(this, &VideoAdConfig::VideoWatchingFailed));
    }
    displayed = nullptr;
    success = nullptr;
    failed = nullptr;
    running = false;
}

void VideoAdConfig::VideoDisplayed() {
    Mute(true);
    if (displayed) displayed();
}

void VideoAdConfig::VideoWatchingSuccess() {
    Mute(false);
    Analytics::AdsAnalytics::SendRewardedVideoCompletedEvent(type);
    if (AdsConfig* config = AdsConfig::Existing()) {
        // The timer reset depends on the setting, but the next interstitial is omitted either way.
        // With the reset on and the default of 60 s, a video completed at 100 s moves the next
        // interstitial time to 160 s and sets the tries to 0.
        if (config->RewardedVideoResetsInterstitialDelay())
            config->ResetInterstitialCounter(config->timeToNextInterstitialAfterReset);
        config->OmitNextInterstitial();
    }
    // The callback may start another video of this entry: it runs after the
    // handlers are gone, on its own copy.
    auto done = std::move(success);
    RemoveListeners();
    if (done) done();
}

// Handles both a cancelled and a failed video. Neither sets omitNextInterstitial nor restarts the
// interstitial timer, so pacing goes on as if no video had been requested.
void VideoAdConfig::VideoWatchingFailed() {
    Mute(false);
    if (AdsConfig* config = AdsConfig::Existing()) config->ShowVideoNotAvailable();
    auto done = std::move(failed);
    RemoveListeners();
    if (done) done();
}

// ---- AdsConfig: instance and start ------------------------------------------

std::shared_ptr<IAdsSDK> AdsConfig::adsSDK;
double AdsConfig::nextInterstitialDateTime = 0;

AdsConfig* AdsConfig::Instance() {
    Engine::Ref<AdsConfig>& kept = Kept();
    if (!kept) {
        AdsConfig* loaded = Engine::Resources::Load<AdsConfig>(ResourcePath);
        if (!loaded) return nullptr;
        // The asset is stored before Init runs, so a relay that fires during Init already finds it
        // through Existing().
        kept = loaded;
        loaded->Init();
    }
    return kept.Get();
}

AdsConfig* AdsConfig::Existing() { return Kept().Get(); }

// The old asset must unsubscribe before the new one runs Init. The relays are keyed by tag and not
// by asset, so unsubscribing afterwards would remove the new asset's relays too.
void AdsConfig::Use(AdsConfig* config) {
    if (AdsConfig* old = Kept().Get(); old && old != config) old->Unsubscribe();
    Kept() = config;
    if (config) config->Init();
}

double AdsConfig::Now() { return Engine::Time::realtimeSinceStartupAsDouble(); }

void AdsConfig::Init() {
    if (inited) return;
    inited = true;
    // Replaces whatever SDK object was set before, so a test that supplies its own must assign it
    // after Init.
    adsSDK = std::make_shared<GameCore::Monetization::QBSDKAdsWrapper>();
    if (RemoteConfig::IsReady()) {
        GetRemoteParameters();
        return;
    }
    // The ready relay is registered even when a fetch has already failed, which lets a later
    // success still deliver the overrides.
    RemoteConfig::AddRemoteConfigReady(ReadyRelay());
    // Nothing waits for ever on remote configuration: a fetch that ended
    // without values starts the policy on the asset's own values.
    if (RemoteConfig::IsFetchEnded()) StartPolicy();
    else RemoteConfig::AddRemoteConfigFailed(FailedRelay());
}

// Removes only the failure relay. The ready relay stays, so GetRemoteParameters can still run
// after a later successful fetch.
void AdsConfig::RemoteFetchFailed() {
    RemoteConfig::RemoveRemoteConfigFailed(FailedRelay());
    StartPolicy();
}

void AdsConfig::GetRemoteParameters() {
    RemoteConfig::RemoveRemoteConfigReady(ReadyRelay());
    RemoteConfig::RemoveRemoteConfigFailed(FailedRelay());
    // The overrides are written straight into the asset's fields, once per asset. A later ready
    // event changes neither the fields nor the timer.
    if (remoteApplied) return;
    remoteApplied = true;
    RemoteConfig::GetRemoteValue("Interstitial_ad_time_interval", timeBetweenInterstitial);
    RemoteConfig::GetRemoteValue("Interstitial_ad_frequency_interval", callsBetweenInterstitals);
    RemoteConfig::GetRemoteValue("Interstitial_ad _interval_dependency", adIntervalDependency);
    RemoteConfig::GetRemoteValue("SHOW_BANNER", showBanner);
    RemoteConfig::GetRemoteValue("SHOW_INTERSTITIAL", showInterstitial);
    RemoteConfig::GetRemoteValue("REVIEW_MODE", reviewModeAppVersion);
    RemoteConfig::GetRemoteValue("interstitial_first_session", showInterstitialOnFirstSession);
    RemoteConfig::GetRemoteValue("banners_first_session", showBannerOnFirstSession);
    RemoteConfig::GetRemoteValue("interstitial_freq_video_reset", rewardedVideoResetsInterstitialDelay);
    RemoteConfig::GetRemoteValue("show_ads_since_chunk", showAdsSinceChunk);
    RemoteConfig::GetRemoteValue("time_to_next_interstitial_after_reset", timeToNextInterstitialAfterReset);
    RemoteConfig::GetRemoteValue("show_interstitial_delay", showInterstitialDelay);
    // For example, a policy started at 10 s with 60 s was due at 70 s; a success at 30 s that
    // brings 90 s moves this to 120 s.
    if (started) {
        // Started earlier on a failed fetch: the timer follows the fetched interval.
        nextInterstitialDateTime = Now() + timeBetweenInterstitial;
    } else {
        // Runs after the overrides are read, so the first timer already uses the fetched interval.
        StartPolicy();
    }
    Engine::Debug::Log("[AdsConfig] Remote Config red.");
}

void AdsConfig::StartPolicy() {
    if (started) return;
    started = true;
    nextInterstitialDateTime = Now() + timeBetweenInterstitial;
    // Removing before adding keeps a single state relay even if an earlier asset left one behind;
    // two would handle each state change twice.
    GameController::OnGameStateChangedEvent.Remove(StateRelay());
    GameController::OnGameStateChangedEvent.Add(StateRelay());
}

void AdsConfig::Unsubscribe() {
    RemoteConfig::RemoveRemoteConfigReady(ReadyRelay());
    RemoteConfig::RemoveRemoteConfigFailed(FailedRelay());
    GameController::OnGameStateChangedEvent.Remove(StateRelay());
}

void AdsConfig::OnDisable() { Unsubscribe(); }

// With the kept asset cleared, any relay that still fires finds nothing and does nothing, and the
// next Instance() loads and initialises again. Clearing lastTimeShown keeps a video of the
// previous run from blocking the first one of the next.
void AdsConfig::ResetStatics() {
    GameController::OnGameStateChangedEvent.Remove(StateRelay());
    Kept() = nullptr;
    adsSDK.reset();
    nextInterstitialDateTime = 0;
    VideoAdConfig::lastTimeShown.reset();
}

// ---- rules ------------------------------------------------------------------

bool AdsConfig::ReviewMode() const { return Engine::Application::version() == reviewModeAppVersion; }

bool AdsConfig::CanShowAds() const {
    using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;
    using Scenes::Flarnow::Scripts::World::WorldsConfigs;
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    // Past the first level of a world the chunk count no longer matters. In the first level, or
    // without world data, the default of 3 refuses with 1 completed chunk (2 >= 3 fails) and
    // allows with 2 (3 >= 3).
    if (worlds && worlds->CurrentLevelIndex() != 0) return true;
    return LevelChunksController::TotalChunkCompleteCount() + 1 >= showAdsSinceChunk;
}

void AdsConfig::GameStateChanged(GameState state, const GameCore::StateArgs&) {
    if (Contains(bannerGameStates, state)) ShowBanner();
    else HideBanner();
    if (!Contains(interstitialGameStates, state)) return;
    if (auto* invoker = GameCore::Utils::MethodInvoker::Instance())
        invoker->CallAfterFrames(GameCore::Utils::MethodInvoker::Method(this, &AdsConfig::ShowInterstitialAtGameState), 1);
}

void AdsConfig::ShowBanner() {
    if (ReviewMode() || !CanShowAds() || !showBanner) return;
    if (FirstSession() && !showBannerOnFirstSession) {
        Engine::Debug::Log("[AdsConfig] Skipping banner because this is first session.");
        return;
    }
    if (adsSDK) adsSDK->ShowBanner();
}

void AdsConfig::HideBanner() {
    if (adsSDK) adsSDK->HideBanner();
}

void AdsConfig::ShowInterstitialAtGameState(const std::vector<std::any>&) {
    // The state is read again because the game may have moved on during the deferred frame. The
    // argument list is there only to fit the invoker's method signature.
    if (Contains(interstitialGameStates, GameController::Instance().CurrentGameState())) ShowInterstitial();
}

void AdsConfig::ShowInterstitial() {
    if (!CanShowAds()) return;
    // The flag is used up only by an attempt that passed CanShowAds. It is tested before the count
    // rule, so an omitted attempt does not advance the tries.
    if (omitNextInterstitial) {
        omitNextInterstitial = false;
        return;
    }
    if (!showInterstitial) return;
    if (FirstSession() && !showInterstitialOnFirstSession) {
        Engine::Debug::Log("Skipping interstitial because this is first session.");
        return;
    }
    // This call changes the tries counter, so its position matters: the checks above leave the
    // count alone, while an attempt refused by the checks below has already been counted.
    if (!CanShowInterstitial()) return;
    if (vintorNewInterestialSystem) return;
    if (ReviewMode()) return;
    interstitialWillShow = true;
    ScheduleForceShow();
}

void AdsConfig::ScheduleForceShow() {
    if (auto host = Pelmark::Core::GetService<Pelmark::Platform::IComponentHostService>()) {
        host->InvokeAfter(Pelmark::Platform::Callback(this, &AdsConfig::ForceShowInterstitial), showInterstitialDelay);
        return;
    }
    // Without the framework's host (tests, a failed framework start) the same
    // wait runs as a routine on the deferred-call runner's object.
    if (auto* invoker = GameCore::Utils::MethodInvoker::Instance())
        invoker->StartCoroutine(CallAfter(showInterstitialDelay, this));
}

bool AdsConfig::CanShowInterstitial() {
    const float t = timeBetweenInterstitial;
    const int n = callsBetweenInterstitals;
    // With n = 2, the first call has tries 0, fails 1 >= 2 and stores 1; the second passes 2 >= 2
    // and stores 0. The counter goes back to 0 even if the time rule then refuses, so under and_
    // the count starts over after such a refusal.
    const bool count = n == 0 || interstitialsDisplayTries + 1 >= n;
    interstitialsDisplayTries = count ? 0 : interstitialsDisplayTries + 1;
    const bool time = t == 0 || Now() > nextInterstitialDateTime;
    // A rule set to 0 counts as met, so AND leaves the other rule to decide. Without this line,
    // or_ combined with a zero would allow every attempt.
    if (t == 0 || n == 0) return count && time;
    switch (adIntervalDependency) {
        case AdIntervalDependency::or_: return count || time;
        case AdIntervalDependency::and_: return count && time;
    }
    return false;
}

// Applies no pacing of its own; callers decide beforehand. The flag is cleared before the SDK test
// so that it does not stay set when there is no SDK. The timer restarts at the request, not at the
// close: a request at 200 s with 60 s gives 260 s, however long the advert runs.
void AdsConfig::ForceShowInterstitial() {
    interstitialWillShow = false;
    if (!adsSDK) return;
    adsSDK->AddListener(AdsEvent::InterstitialDisplayEvent, IAdsSDK::Handler(this, &AdsConfig::InterstitialDisplayEvent));
    adsSDK->AddListener(AdsEvent::InterstitialCloseEvent, IAdsSDK::Handler(this, &AdsConfig::InterstitialCloseEvent));
    adsSDK->ShowInterstitial(interstitialPlacement);
    ResetInterstitialCounter(timeBetweenInterstitial);
}

// Shows at once, without the first-session check, the count and time rules or the delay. A pending
// omitNextInterstitial is neither obeyed nor cleared here, so it still applies to the next
// ShowInterstitial.
void AdsConfig::IterestalShowVintor() {
    if (!CanShowAds() || ReviewMode() || !showInterstitial) return;
    interstitialWillShow = true;
    ForceShowInterstitial();
}

void AdsConfig::ResetInterstitialCounter(float seconds) {
    nextInterstitialDateTime = Now() + seconds;
    interstitialsDisplayTries = 0;
}

void AdsConfig::InterstitialDisplayEvent() {
    // Each request adds a handler, and one whose advert never appeared leaves its handler behind.
    // Looping until nothing is removed clears those leftovers too.
    if (adsSDK)
        while (adsSDK->RemoveListener(AdsEvent::InterstitialDisplayEvent,
                                      IAdsSDK::Handler(this, &AdsConfig::InterstitialDisplayEvent))) {
        }
    Mute(true);
}

void AdsConfig::InterstitialCloseEvent() {
    // The processing screen is hidden only if its window is already loaded, so closing an advert
    // does not touch one that was never opened.
    if (auto* manager = GameCore::UI::WindowsManager::Instance())
        if (GameCore::UI::WindowConfig* processing = manager->generic.processingScreen.Get(); processing && processing->IsLoaded())
            processing->Hide();
    if (adsSDK)
        while (adsSDK->RemoveListener(AdsEvent::InterstitialCloseEvent,
                                      IAdsSDK::Handler(this, &AdsConfig::InterstitialCloseEvent))) {
        }
    Mute(false);
}

// ---- rewarded videos --------------------------------------------------------

VideoAdConfig* AdsConfig::VideoConfig(VideoAdEnum type) {
    for (auto& entry : videoAdsConfigs)
        if (entry.Type() == type) return &entry;
    return nullptr;
}

bool AdsConfig::IsAvailable(VideoAdEnum type) {
    VideoAdConfig* entry = VideoConfig(type);
    return entry && entry->IsAvailable();
}

void AdsConfig::ShowVideoAd(VideoAdEnum type, std::function<void()> onDisplayed, std::function<void()> onSuccess,
                            std::function<void()> onFailed) {
    // A type without an entry ends here and none of the three callbacks runs, so a caller that
    // waits for an answer should check that the type is configured.
    if (VideoAdConfig* entry = VideoConfig(type))
        entry->Show(std::move(onDisplayed), std::move(onSuccess), std::move(onFailed));
}

void AdsConfig::ShowVideoNotAvailable() {
    // The text and duration are static fields of the message window, so they are set before Show
    // for the window to open with them.
    GameCore::UI::InfoMessage::message = videoNotAvailableMessage;
    GameCore::UI::InfoMessage::duration = videoNotAvailableMessageDuration;
    if (GameCore::UI::WindowConfig* window = infoMessage.Get()) window->Show();
}

}  // namespace GamePlay::Monetization
