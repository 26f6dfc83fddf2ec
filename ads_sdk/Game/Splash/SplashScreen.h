#pragma once
// The splash start-up: the first scene's one component brings the whole system
// up in a fixed order and ends by loading the current level.
//
//   video end (its end event, or the clip length + 1 s of frame time)
//   -> fade of `black` to 1 over 0.5 s
//   -> SdkInitializer::Init: the framework's services (Core::Initialize, when
//      not yet initialised), the SDK (QBSDK::StartQBSDK), the device tests
//      (PerformanceController::Init(false)), the exception forwarder
//   -> ConsentHandler::ShowGDPR: privacy policy, analytics, profiling and age
//      (mask 23), asked only while the privacy policy is Unknown
//   -> ConsentHandler::ShowIDFA: the advertising-identifier window (unless the
//      remote "show_custom_idfa" is false), then the question (mask 8), only
//      while the advertising identifier is Unknown
//   -> GameLoader::Load: the current level of the current world.
//
// The game always starts: every wait of the road has a time-out (Timeouts), and
// a step that fails (a time-out, an exception, a framework that does not start)
// is logged and the current level loads at once. Answers are applied only
// through the consent service's ask, which saves them and announces each
// change; a consent view that fails leaves the statuses Unknown. Remote
// configuration is not awaited. Each step is announced by Steps() (the app
// prints them).
//
// Threading: main thread only. State: static, cleared when the runtime resets.

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/media/Media.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Canvas.h"
#include "privacy/ConsentTypes.h"

namespace SplashScreen {

/// The longest waits of the road, in real seconds.
struct Timeouts {
    double framework = 10;          ///< Core::Initialize's answer
    double privacyConsent = 120;    ///< the privacy-policy ask
    double idfaWindow = 120;        ///< the advertising-identifier window showing and hiding
    double idfaConsent = 60;        ///< the advertising-identifier question
    static Timeouts& Current();
};

/// Announces each step of the road ("video ended", "sdk started", ...).
Engine::Event<const std::string&>& Steps();

class SdkInitializer {
public:
    static std::function<void()> initialized;
    static bool isRemoteConfigCompleted;

    /// Starts the framework (when needed), then the SDK; calls `onInitialized` once.
    static void Init(std::function<void()> onInitialized);
    /// The end of the remote-configuration wait: calls `initialized` the first time only.
    static void RemoteConfigCompleted();

private:
    static void StartSdk();
};

class ConsentHandler {
public:
    static constexpr Pelmark::Privacy::ConsentType GDPR = static_cast<Pelmark::Privacy::ConsentType>(23);
    static constexpr Pelmark::Privacy::ConsentType IDFA = Pelmark::Privacy::ConsentType::AdvertisingIdentifier;

    static std::function<void()> completed;
    static bool shouldShowCustomIdfa;

    /// Asks the privacy-policy consents once (while the privacy policy is Unknown), then `onCompleted`.
    static void ShowGDPR(std::function<void()> onCompleted);
    /// The game's advertising-identifier window, or the system question, then `onCompleted`.
    static void ShowIDFA(std::function<void()> onCompleted);
};

class GameLoader {
public:
    /// Loads the current level of the current world (once per start-up).
    static void Load();
    /// Logs why the road cannot go on, then loads the current level.
    static void Fallback(const std::string& reason);
    static bool Loaded();
};

/// The splash scene's component.
class SplashScreen final : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::CanvasGroup> black;
    Engine::Ref<Engine::VideoPlayer> videoPlayer;
    bool isVideoCompleted = false;
    double splashVideoDuration = 0;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// The end of the video (its end event or the timer): fades, then the SDK step; once.
    void VideoCompleted();

private:
    void OnLoopPointReached(Engine::VideoPlayer*) { VideoCompleted(); }
};

void RegisterSplashTypes();

}  // namespace SplashScreen
