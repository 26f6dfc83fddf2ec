#pragma once
// The game's advert policy: when banners, interstitials and rewarded videos
// appear. One designer asset, "Configs/AdsConfig", loaded on first use of
// Instance(); it talks to the advert side only through an IAdsSDK
// (QBSDKAdsWrapper), reads its remote overrides through RemoteConfig, mutes the
// sound while a full-screen advert plays and shows the video-not-available
// message through the info-message window.
//
// Start: the policy starts when the first remote fetch ends (at Init when one
// already has). A successful fetch applies the remote overrides once
// (GetRemoteParameters); a failed one starts the policy on the asset's own
// values and a later success still applies the overrides, once. From the start
// on, every game-state change drives the banner (shown in bannerGameStates,
// hidden elsewhere) and the interstitial (attempted one frame after entering a
// state of interstitialGameStates, when the game is still in such a state).
// Before it, no banner and no interstitial.
//
// Interstitial pacing (ShowInterstitial), in order, each step ending the attempt:
//   1. CanShowAds false; 2. omitNextInterstitial set (cleared); 3. showInterstitial
//   false; 4. first run after installation without showInterstitialOnFirstSession;
//   5. CanShowInterstitial() false (the count rule advances on every call);
//   6. vintorNewInterestialSystem set; 7. review version; 8. InterstitialWillShow
//   is set and, showInterstitialDelay seconds later, ForceShowInterstitial asks
//   for it and restarts the timer (whether or not one is shown).
// CanShowInterstitial (t = timeBetweenInterstitial, n = callsBetweenInterstitals):
//   count rule met when n is 0 or tries + 1 >= n (tries then 0, else tries + 1);
//   time rule met when t is 0 or now is past the next interstitial time;
//   t or n 0: count AND time; otherwise `or`: count OR time, `and`: AND, other: false.
// Times are monotonic seconds (Engine::Time::realtimeSinceStartup), so a wall
// clock set back never holds adverts back.
//
// Rewarded videos: VideoAdConfig::Show (the first entry of a type answers).
// Not ready: the not-available message and the failure callback. Within 2 s
// of the previous video's start: display, then failure, no message (the first
// request after start is never refused so). Otherwise the started event, the
// four handlers, and the video; success sets omitNextInterstitial.
//
// Threading: main thread only. Lifetime: the asset lives for the process; its
// static state is cleared when the runtime resets.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads_sdk/Game/IAdsSDK.h"
#include "engine/data/Resources.h"
#include "engine/core/Event.h"
#include "game_framework/GameState.h"
#include "game_framework/upgrades/AdvertAccess.h"

namespace GameCore::UI {
class WindowConfig;
}

namespace GamePlay::Monetization {

/// One rewarded video of the policy: its placement and reward type.
class VideoAdConfig {
public:
    using VideoAdEnum = GameCore::Ads::VideoAdType;
    /// Shortest time between the starts of two rewarded videos (seconds).
    static constexpr double kMinimumSecondsBetweenVideos = 2.0;

    std::string placement;
    VideoAdEnum type = VideoAdEnum::Upgrade1;

    VideoAdConfig() = default;
    VideoAdConfig(std::string placementName, VideoAdEnum rewardType)
        : placement(std::move(placementName)), type(rewardType) {}

    /// Monotonic seconds of the last video start of any entry; none before the first.
    static std::optional<double> lastTimeShown;

    VideoAdEnum Type() const { return type; }
    bool IsAvailable() const;
    void Show(std::function<void()> onDisplayed, std::function<void()> onSuccess, std::function<void()> onFailed);
    void AddListeners();
    void RemoveListeners();
    void VideoDisplayed();
    void VideoWatchingSuccess();
    void VideoWatchingFailed();
    /// Whether a video of this entry is running (its callbacks are held).
    bool IsRunning() const { return running; }

private:
    std::function<void()> displayed, success, failed;
    bool running = false;
};

class AdsConfig : public Engine::ScriptableObject {
public:
    static constexpr const char* ResourcePath = "Configs/AdsConfig";
    using VideoAdEnum = GameCore::Ads::VideoAdType;
    /// How the time rule and the count rule combine (the designer names are "or" and "and").
    enum class AdIntervalDependency : int { or_ = 0, and_ = 1 };

    // ---- designer fields (defaults of a new asset) ----
    Engine::Ref<GameCore::UI::WindowConfig> infoMessage;
    std::string reviewModeAppVersion = "0";
    int showAdsSinceChunk = 3;  ///< in a world's first level, adverts once completed chunks + 1 reach this
    bool showBanner = true;
    bool showBannerOnFirstSession = false;
    std::vector<GameCore::GameState> bannerGameStates;
    bool showInterstitial = true;
    std::string interstitialPlacement;
    bool showInterstitialOnFirstSession = false;
    float timeBetweenInterstitial = 60;   ///< seconds, >= 0 (0: no time rule)
    int callsBetweenInterstitals = 2;     ///< >= 0 (0: no count rule)
    float showInterstitialDelay = 0.5f;   ///< seconds from the decision to the request
    AdIntervalDependency adIntervalDependency = AdIntervalDependency::and_;
    bool vintorNewInterestialSystem = false;
    float timeToNextInterstitialAfterReset = 60;  ///< seconds
    std::vector<GameCore::GameState> interstitialGameStates;
    std::vector<VideoAdConfig> videoAdsConfigs;
    std::string videoNotAvailableMessage;
    float videoNotAvailableMessageDuration = 0;  ///< seconds
    bool rewardedVideoResetsInterstitialDelay = false;
    bool editorShowSuccess = false;

    // ---- run-time state ----
    bool omitNextInterstitial = false;
    int interstitialsDisplayTries = 0;
    /// The advert side in use (a QBSDKAdsWrapper made by Init; tests may replace it).
    static std::shared_ptr<GameCore::Monetization::IAdsSDK> adsSDK;
    /// Monotonic seconds before which the time rule refuses.
    static double nextInterstitialDateTime;

    /// The asset, loaded and initialised on first access; null when
    /// "Configs/AdsConfig" is missing or of another type (each call retries).
    static AdsConfig* Instance();
    /// The asset when Instance() has found it (never loads).
    static AdsConfig* Existing();
    /// Makes `config` the instance and runs Init (tests and code-made assets).
    static void Use(AdsConfig* config);
    /// The clock of the pacing rules: monotonic seconds.
    static double Now();

    void Init();
    void GetRemoteParameters();
    /// Whether the policy has started (a remote fetch ended).
    bool Started() const { return started; }
    /// Whether the remote overrides were applied.
    bool RemoteApplied() const { return remoteApplied; }

    bool CanShowAds() const;
    bool ReviewMode() const;
    bool InterstitialWillShow() const { return interstitialWillShow; }
    bool RewardedVideoResetsInterstitialDelay() const { return rewardedVideoResetsInterstitialDelay; }
    const std::string& VideoNotAvailableMessage() const { return videoNotAvailableMessage; }
    float VideoNotAvailableMessageDuration() const { return videoNotAvailableMessageDuration; }
    bool EditorShowSuccess() const { return editorShowSuccess; }

    void GameStateChanged(GameCore::GameState state, const GameCore::StateArgs& args);
    void ShowBanner();
    void HideBanner();
    void ShowInterstitialAtGameState(const std::vector<std::any>& args);
    void ShowInterstitial();
    bool CanShowInterstitial();
    void ForceShowInterstitial();
    void IterestalShowVintor();
    void OmitNextInterstitial() { omitNextInterstitial = true; }
    void ResetInterstitialCounter(float seconds);
    void InterstitialDisplayEvent();
    void InterstitialCloseEvent();

    bool IsAvailable(VideoAdEnum type);
    void ShowVideoAd(VideoAdEnum type, std::function<void()> onDisplayed, std::function<void()> onSuccess,
                     std::function<void()> onFailed);
    /// The first entry of the type; null when there is none.
    VideoAdConfig* VideoConfig(VideoAdEnum type);

    /// Shows the video-not-available message in the asset's info-message window.
    void ShowVideoNotAvailable();

    void OnDisable() override;

    /// Clears the static state (the runtime's reset calls it).
    static void ResetStatics();

    /// A remote fetch failed before any succeeded: the policy starts on its own values.
    void RemoteFetchFailed();

private:
    void StartPolicy();
    void Unsubscribe();
    void ScheduleForceShow();

    bool interstitialWillShow = false;
    bool started = false;
    bool remoteApplied = false;
    bool inited = false;
};

/// Registers the policy where the lower layers look for it: the framework's
/// rewarded videos and remote values, and the interface's interstitial notice;
/// hooks the game's analytics events to the level road. Call once the runtime
/// runs (the app does it at start-up); safe to call again.
void InstallGameAdverts();
/// Drops those registrations.
void UninstallGameAdverts();

}  // namespace GamePlay::Monetization
