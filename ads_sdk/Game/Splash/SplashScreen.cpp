/*
 * Carries the start-up from the splash video to the first level: the video ends, the screen fades,
 * the framework and then the SDK start, the privacy and advertising-identifier consents are asked,
 * and the current level loads. Each stage receives the next one as a callback, and Continue runs
 * it so that a throw still leads to a level load. Waits on outside answers have real-time limits.
 * A stage that cannot go on calls GameLoader::Fallback, which shares the `loaded` flag with the
 * normal end of the road, so one start-up makes a single load attempt. The progress lives in
 * static variables, which the runtime's reset puts back to their initial values.
 */
#include "ads_sdk/Game/Splash/SplashScreen.h"

#include <algorithm>
#include <memory>

#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/Game/RemoteConfig.h"
#include "ads_sdk/QBSDK.h"
#include "core_services/Initialization/Core.h"
#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/tween/Tween.h"
#include "game_framework/performance/Performance.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "privacy/IConsentService.h"
#include "ui/windows/Window.h"

namespace SplashScreen {

using Pelmark::Privacy::ConsentStatus;
using Pelmark::Privacy::ConsentType;
using Pelmark::Privacy::ConsentViewResult;
using Pelmark::Privacy::IConsentService;
using Tollane::Quilbo::FirebaseRemoteConfig;
using Tollane::Quilbo::QBSDK;

std::function<void()> SdkInitializer::initialized;
bool SdkInitializer::isRemoteConfigCompleted = false;
std::function<void()> ConsentHandler::completed;
bool ConsentHandler::shouldShowCustomIdfa = true;

namespace {

// Set by the first load attempt and cleared by a new splash screen or the runtime's reset; it
// makes Load and Fallback exclude each other.
bool loaded = false;
// Nonzero while ForwardException is registered as a log listener; zero means that StartSdk may
// register it.
int forwarderToken = 0;
bool forwarding = false;

void Step(const std::string& text) {
    Engine::Debug::Log("Splash: " + text);
    Steps().Invoke(text);
}

std::string SecondsText(double seconds) {
    std::string text = std::to_string(seconds);
    // std::to_string writes six decimals, so the trailing zeros are cut and then a bare point: 10
    // goes from "10.000000" over "10." to "10 s", and 2.5 becomes "2.5 s".
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text + " s";
}

/// Runs the next step; a step that throws ends the road with the level load.
void Continue(const std::function<void()>& next) {
    // An empty callback just ends the road here; no level is loaded for it.
    if (!next) return;
    try {
        next();
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e, "Splash start-up step");
        GameLoader::Fallback("a start-up step failed");
    }
}

/// A wait for `done()` or the end of `seconds` of real time.
Engine::detail::WaitAwaiter AtMost(double seconds, std::function<bool()> done) {
    // The deadline is fixed when the wait is made: at 12 s with a limit of 5 s it is 17 s. The
    // wait does not tell which condition ended it, so callers test their own condition again
    // afterwards.
    const double deadline = Engine::Time::realtimeSinceStartupAsDouble() + seconds;
    return Engine::Wait::Until([done = std::move(done), deadline] {
        return done() || Engine::Time::realtimeSinceStartupAsDouble() >= deadline;
    });
}

/// Asks `mask` through the consent service with the time-out; false (logged,
/// the level loading) when the ask did not end well enough to go on.
Engine::Task<bool> Ask(std::shared_ptr<IConsentService> consent, ConsentType mask, double timeout, const char* what) {
    Engine::Task<ConsentViewResult> ask = consent->AskForConsentAsync(mask);
    auto wait = AtMost(timeout, [ask] { return ask.IsCompleted(); });
    co_await wait;  // a named awaiter: g++ 12 mishandles lambda temporaries inside co_await
    // The task is not cancelled on a time-out; its late answer no longer moves the start-up on,
    // because this function has already returned false.
    if (!ask.IsCompleted()) {
        GameLoader::Fallback(std::string("the ") + what + " was not answered within " + SecondsText(timeout));
        co_return false;
    }
    // Two kinds of failure are told apart: a result that carries an error is logged and the road
    // goes on, while an exception thrown by Result() loads the level and stops the road.
    try {
        const ConsentViewResult& result = ask.Result();
        // A view that failed applied nothing: the statuses stay Unknown and are asked again next time.
        if (result.Error()) Engine::Debug::LogWarning(std::string("The ") + what + " was not answered: " + *result.Error());
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e, std::string("Asking the ") + what);
        GameLoader::Fallback(std::string("the ") + what + " failed");
        co_return false;
    }
    co_return true;
}

void ForwardException(const std::string& message, const std::string& stackTrace, Engine::LogType type) {
    if (type != Engine::LogType::Exception || forwarding) return;
    forwarding = true;  // a failure while forwarding is logged, never forwarded again
    // The destructor clears the flag on every way out, including a throw from the call below;
    // otherwise no later exception would be forwarded.
    struct Reset {
        ~Reset() { forwarding = false; }
    } reset;
    if (QBSDK::Instance()) QBSDK::CrashlyticsLogMessage(stackTrace.empty() ? message : stackTrace);
}

const int kRemoteKey = 0;  // its address keys the remote-configuration handlers

/// The four remote-configuration handlers, once each however often the SDK step runs.
void SubscribeRemoteConfig() {
    // Removing the key before adding it replaces the handler of an earlier SDK start instead of
    // adding a second one. The tags 1 to 4 only make the keys distinct; the pointers built from
    // them are never dereferenced.
    auto relay = [](Engine::Event<>& event, std::intptr_t tag, std::function<void()> handler) {
        const void* tagAddress = reinterpret_cast<const void*>(tag);
        event.RemoveKey(Engine::DelegateKey::Make(&kRemoteKey, tagAddress));
        event.Add(Engine::Delegate<void()>::Keyed(&kRemoteKey, tagAddress, std::move(handler)));
    };
    relay(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent, 1, [] {
        Engine::Debug::Log("Remote fetch fail");
        SdkInitializer::RemoteConfigCompleted();
    });
    relay(FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent, 2, [] {
        Engine::Debug::Log("Remote fetch success");
        SdkInitializer::RemoteConfigCompleted();
    });
    relay(FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent, 3, [] {
        Engine::Debug::Log("Remote init fail");
        SdkInitializer::RemoteConfigCompleted();
    });
    // This handler only logs; the other three also call RemoteConfigCompleted.
    relay(FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent, 4,
          [] { Engine::Debug::Log("Remote init success"); });
}

void ResetState() {
    loaded = false;
    SdkInitializer::initialized = nullptr;
    SdkInitializer::isRemoteConfigCompleted = false;
    ConsentHandler::completed = nullptr;
    ConsentHandler::shouldShowCustomIdfa = true;
    Timeouts::Current() = Timeouts{};
    // The listener has to go before its token is forgotten, or the next StartSdk would register a
    // second one and each exception would be forwarded twice.
    if (forwarderToken) Engine::Debug::RemoveListener(forwarderToken);
    forwarderToken = 0;
}

}  // namespace

// The reference is writable and shared. Each step reads its limit when it begins, so a change
// affects only the waits that start later.
Timeouts& Timeouts::Current() {
    static Timeouts timeouts;
    return timeouts;
}

Engine::Event<const std::string&>& Steps() {
    static Engine::Event<const std::string&> steps;
    return steps;
}

// ---- SdkInitializer ----

void SdkInitializer::Init(std::function<void()> onInitialized) {
    initialized = std::move(onInitialized);
    // With the framework already running there is nothing to wait for, and the SDK starts within
    // this call.
    if (Pelmark::Core::IsInitialized()) {
        StartSdk();
        return;
    }
    // The SDK starts once, at the framework's answer (a failed start too) or at the time-out.
    auto answered = std::make_shared<bool>(false);
    // The framework's callback, the catch block and the time-out all end here. The shared flag
    // lets the first through, so an answer that comes after the time-out does not start the SDK
    // again.
    auto go = [answered](const std::string& how) {
        if (*answered) return;
        *answered = true;
        Step(how);
        StartSdk();
    };
    try {
        Pelmark::Core::Initialize([go](bool ok) { go(ok ? "framework started" : "framework failed to start"); });
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e, "Starting the framework");
        go("framework failed to start");
        return;
    }
    // Initialize may have answered during the call; no timer is needed then.
    if (*answered) return;
    // The values go into the coroutine below as parameters, not captures: parameters are copied
    // into its frame, while the lambda object is gone at the end of the statement and its captures
    // with it. The consent coroutines in this file follow the same rule.
    const double timeout = Timeouts::Current().framework;
    (void)[](std::shared_ptr<bool> answered, double timeout, std::function<void(const std::string&)> go) -> Engine::Task<void> {
        auto wait = AtMost(timeout, [answered] { return *answered; });
        co_await wait;  // a named awaiter: g++ 12 mishandles lambda temporaries inside co_await
        if (*answered) co_return;
        Engine::Debug::LogWarning("The framework did not start within " + SecondsText(timeout) +
                                  "; the start-up goes on without it");
        go("framework start timed out");
    }(answered, timeout, go);
}

void SdkInitializer::StartSdk() {
    try {
        isRemoteConfigCompleted = false;
        // The handlers are in place before the SDK starts, so an event raised during StartQBSDK is
        // not missed.
        SubscribeRemoteConfig();
        Engine::Debug::Log("Start QBSDK");
        QBSDK::StartQBSDK();
        if (QBSDK::Existing()) Step("sdk started");
        if (auto* performance = Performance::PerformanceController::Instance()) {
            Step("device tests");
            (void)performance->Init(false);
        }
        // A second SDK start finds the token set and does not add the listener again.
        if (!forwarderToken) forwarderToken = Engine::Debug::AddListener(&ForwardException);
    } catch (const std::exception& e) {
        Engine::Debug::LogException(e, "Starting the SDK");
        GameLoader::Fallback("the SDK start failed");
        return;
    }
    if (GamePlay::Analytics::RemoteConfig::IsReady()) RemoteConfigCompleted();
    RemoteConfigCompleted();
}

// Reached from the remote-configuration handlers and from StartSdk, in any order. The first call
// after StartSdk clears the flag runs `initialized`; further calls only write the log line.
void SdkInitializer::RemoteConfigCompleted() {
    Engine::Debug::Log("RemoteConfigCompleted");
    if (isRemoteConfigCompleted) return;
    isRemoteConfigCompleted = true;  // before the call: the road it starts never runs twice
    if (initialized) Continue(initialized);
}

// ---- ConsentHandler ----

void ConsentHandler::ShowGDPR(std::function<void()> onCompleted) {
    (void)[](std::function<void()> onCompleted) -> Engine::Task<void> {
        auto consent = Pelmark::Core::GetService<IConsentService>();
        if (!consent) {
            GameLoader::Fallback("there is no consent service");
            co_return;
        }
        // Any status but Unknown counts as answered, whatever the answer was, so the player is not
        // asked again.
        if (consent->GetConsentStatus(ConsentType::PrivacyPolicy) != ConsentStatus::Unknown) {
            Continue(onCompleted);
            co_return;
        }
        Step("privacy consent asked");
        auto ask = Ask(consent, GDPR, Timeouts::Current().privacyConsent, "privacy consent");
        const bool asked = co_await ask;
        // Ask has already called Fallback when it returns false, so stopping is enough. It returns
        // true for a view that reported an error, and the road then goes on with the status still
        // unknown.
        if (!asked) co_return;
        Step("privacy consent answered");
        Continue(onCompleted);
    }(std::move(onCompleted));
}

void ConsentHandler::ShowIDFA(std::function<void()> onCompleted) {
    // Kept in a static because the coroutine reads it after its waits. The window choice is passed
    // by value instead and stays fixed for this run.
    completed = std::move(onCompleted);
    // Missing or not a boolean (or no remote values yet): the value stays.
    GamePlay::Analytics::RemoteConfig::GetRemoteValue("show_custom_idfa", shouldShowCustomIdfa);
    (void)[](bool window) -> Engine::Task<void> {
        auto consent = Pelmark::Core::GetService<IConsentService>();
        if (!consent) {
            GameLoader::Fallback("there is no consent service");
            co_return;
        }
        // A known status skips the custom window as well as the system question.
        if (consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) != ConsentStatus::Unknown) {
            Continue(completed);
            co_return;
        }
        GameCore::UI::WindowConfig* popup = window ? GameCore::UI::WindowsManager::Generic().idfa.Get() : nullptr;
        if (window && !popup) Engine::Debug::LogWarning("There is no advertising-identifier window; the system question is asked");
        if (popup) {
            // The question follows the window's closing; the window sets no consent itself.
            Engine::Ref<GameCore::UI::WindowConfig> target(popup);
            // Showing and closing each get the full limit: with 5 s, the window has 5 s to appear
            // and then another 5 s to be closed.
            const double timeout = Timeouts::Current().idfaWindow;
            // The flags are shared with the handlers, so they stay valid for as long as either
            // side holds them.
            auto shown = std::make_shared<bool>(false), hidden = std::make_shared<bool>(false);
            static const int kWindowKey = 0;
            // One key serves both Shown and Hidden, as these are separate events. The window's
            // address is part of it, and RemoveKey uses it to find the handler after the wait.
            auto key = Engine::DelegateKey::Make(&kWindowKey, popup);
            // Subscribed before Show, so that an event raised inside that call is seen.
            popup->Shown.Add(Engine::Delegate<void()>::Keyed(&kWindowKey, popup, [shown] { *shown = true; }));
            popup->Show();
            auto wait = AtMost(timeout, [shown] { return *shown; });
            co_await wait;  // a named awaiter: g++ 12 mishandles lambda temporaries inside co_await
            const bool showed = *shown;
            if (target) target->Shown.RemoveKey(key);
            // The window may be destroyed during the wait, which is why `target` is tested again
            // after each one. A window that is gone counts as not shown.
            if (!showed || !target) {
                GameLoader::Fallback("the advertising-identifier window did not show within " + SecondsText(timeout));
                co_return;
            }
            Step("idfa window shown");
            target->Hidden.Add(Engine::Delegate<void()>::Keyed(&kWindowKey, popup, [hidden] { *hidden = true; }));
            auto closing = AtMost(timeout, [hidden] { return *hidden; });
            co_await closing;  // a named awaiter: g++ 12 mishandles lambda temporaries inside co_await
            const bool closed = *hidden;
            if (target) target->Hidden.RemoveKey(key);
            // A window destroyed without raising Hidden also ends up here, once the limit has run
            // out. One that is still there is hidden first, so that it does not stay open while
            // the level loads.
            if (!closed) {
                if (target) target->Hide();
                GameLoader::Fallback("the advertising-identifier window was not closed within " + SecondsText(timeout));
                co_return;
            }
            Step("idfa window hidden");
        }
        Step("advertising-identifier consent asked");
        auto ask = Ask(consent, IDFA, Timeouts::Current().idfaConsent, "advertising-identifier consent");
        const bool asked = co_await ask;
        if (!asked) co_return;
        Step("advertising-identifier consent answered");
        Continue(completed);
    }(shouldShowCustomIdfa);
}

// ---- GameLoader ----

void GameLoader::Load() {
    if (loaded) return;
    // Set before the lookup, so it marks the attempt and not its success: with no levels
    // configuration an error is logged, and later calls to Load or Fallback do nothing.
    loaded = true;
    using Scenes::Flarnow::Scripts::World::WorldsConfigs;
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    auto* world = worlds ? worlds->CurrentWorld() : nullptr;
    auto* levels = world ? world->GetLevelsConfig() : nullptr;
    if (!levels) {
        Engine::Debug::LogError("There is no current level to load");
        return;
    }
    // A missing level entry changes only the step's text; LoadCurrentLevel is called either way.
    auto* level = levels->CurrentConfig();
    Step("loading " + (level ? level->sceneName : std::string("the current level")));
    levels->LoadCurrentLevel();
}

void GameLoader::Fallback(const std::string& reason) {
    // A failure reported after the load has begun is dropped without a warning.
    if (loaded) return;
    Engine::Debug::LogWarning("Start-up: " + reason + "; the current level loads");
    Load();
}

bool GameLoader::Loaded() { return loaded; }

// ---- SplashScreen ----

void SplashScreen::Awake() {
    loaded = false;  // a new start-up
    videoPlayer = GetComponentInChildren<Engine::VideoPlayer>(true);
    double length = 0;
    if (videoPlayer) {
        videoPlayer->loopPointReached.Add(this, &SplashScreen::OnLoopPointReached);
        length = videoPlayer->length();
    }
    // One second more than the video, as a limit in case its end is not reported: a 4 s video
    // gives 5 s, and without a player the countdown is 1 s.
    splashVideoDuration = length + 1.0;
}

void SplashScreen::Update() {
    // Counts down in frame time: from 5 s at 0.02 s a frame, it takes about 250 frames to reach
    // zero.
    splashVideoDuration -= Engine::Time::deltaTime();
    if (splashVideoDuration <= 0) VideoCompleted();
}

void SplashScreen::OnDestroy() {
    if (videoPlayer) videoPlayer->loopPointReached.Remove(this, &SplashScreen::OnLoopPointReached);
}

void SplashScreen::VideoCompleted() {
    // The end can be noticed more than once, so the flag lets only the first call start the road.
    if (isVideoCompleted) return;
    SetEnabled(false);
    isVideoCompleted = true;
    Step("video ended");
    // These nested callbacks capture nothing, least of all `this`, so the road can go on after the
    // splash screen object is gone.
    auto next = [] {
        Step("faded");
        SdkInitializer::Init([] {
            ConsentHandler::ShowGDPR([] { ConsentHandler::ShowIDFA([] { GameLoader::Load(); }); });
        });
    };
    // Without the black overlay there is nothing to fade, and the next step runs at once instead
    // of after the half-second fade.
    if (!black) {
        Continue(next);
        return;
    }
    Engine::Tweens::Fade(black.Get(), 1, 0.5f).SetTarget(this).OnComplete([next] { Continue(next); });
}

void RegisterSplashTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<SplashScreen>("SplashScreen.SplashScreen")
        .Base<Engine::MonoBehaviour>()
        .Field<&SplashScreen::black>("black");
    // Registration may run repeatedly, but the reset handler is added just once.
    static bool resetHooked = false;
    if (!resetHooked) {
        resetHooked = true;
        Engine::Runtime::OnReset().Add([] { ResetState(); });
    }
}

}  // namespace SplashScreen
