/*
 * Plays the game without a display, driven by an automatic player on a fixed-step clock, and
 * prints what happens as lines tagged with the frame number. Run checks the options, registers the
 * types and starts the runtime, then Play hooks the reporting onto the game's events, loads the
 * first scene and steps frames until Done or a limit. The event handlers keep the counters,
 * balances and flight figures that the run lines and the closing summary are built from. Fail may
 * be called from nearly anywhere: it sets one flag that ends the frame loop and decides the exit
 * code. Shutdown takes the helpers down before the runtime they are attached to.
 */
#include "app/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "app/DebugPanelDriver.h"
#include "ads_sdk/Game/AdsConfig.h"
#include "ads_sdk/Game/GameAdsTypes.h"
#include "ads_sdk/Ads/InterstitialMechanism.h"
#include "ads_sdk/Ads/RewardedMechanism.h"
#include "ads_sdk/QBSDK.h"
#include "ads_sdk/SdkTypes.h"
#include "ads_sdk/Game/Splash/SplashScreen.h"
#include "core_services/CoreTypes.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Clock.h"
#include "engine/data/DesignerDataErrors.h"
#include "core_services/serialization/JsonTypes.h"
#include "engine/EngineTypes.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/runtime/Time.h"
#include "engine/media/Media.h"
#include "engine/media/ScreenCapture.h"
#include "game_framework/GameController.h"
#include "game_framework/GameFrameworkTypes.h"
#include "game_framework/physics/LayerConfig.h"
#include "game_framework/quality/QualitySettings.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/upgrades/Upgrades.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/progression/Achievements.h"
#include "gameplay/progression/LevelChunks.h"
#include "ui/map/Crates.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "platform/device/Device.h"
#include "privacy/IConsentService.h"
#include "privacy/Locale/SystemLocaleProvider.h"
#include "privacy/PrivacyTypes.h"
#include "cross_promotion/CrossPromoRegistration.h"
#include "cross_promotion/Units/AdvertUnits.h"
#include "ui/UiTypes.h"
#include "ui/windows/RateMePopUp.h"
#include "ui/windows/Window.h"

namespace Flarnow {

namespace {
constexpr const char* kFirstScene = "Splash";  // the splash start-up brings the game up
// Headless, the connection check never leaves the machine: unless the device profile
// names its own address, it probes a loopback port where nothing listens.
constexpr const char* kOfflineConnectionTest = "http://127.0.0.1:9/generate_204";
// A run that never ends its levels stops here instead of hanging (an hour of game time).
constexpr long kFrameLimit = 60L * 60 * 60;

// Any word other than "error" and "info" gives Warning. That includes "none", where the level has
// no effect because Run has switched the echo off.
Engine::LogType EchoLevel(const std::string& level) {
    if (level == "error") return Engine::LogType::Error;
    if (level == "info") return Engine::LogType::Log;
    return Engine::LogType::Warning;
}

// Two decimals are always written, so 75.5 becomes "75.50 s".
std::string Seconds(double s) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << s << " s";
    return text.str();
}

using namespace Scenes::Flarnow::Scripts;
}  // namespace

HeadlessGame::HeadlessGame(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

// After a normal Run the Shutdown here finds nothing to do; it matters when the object goes away
// while the runtime is still up. The keys must be built from the same pair, this and a null tag,
// that Subscribe used, or the handlers would stay behind holding a pointer to a destroyed object.
HeadlessGame::~HeadlessGame() {
    Shutdown();
    if (logListener_) Engine::Debug::RemoveListener(logListener_);
    Scenes::Flarnow::Scripts::Crates::CratesController::CrateCompleted.RemoveKey(
        Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    GameCore::Quality::QualitySettingsController::OnQualityLevelTypeChanged.RemoveKey(
        Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    GamePlay::Monetization::UninstallGameAdverts();
}

void HeadlessGame::Line(const std::string& text) { out_ << "[" << Engine::Time::frameCount() << "] " << text << "\n"; }

void HeadlessGame::Capture(const std::string& what) {
    char frame[32];
    // Padding to six digits keeps the files in frame order when sorted by name: frame 42 gives a
    // name that starts with 000042_.
    std::snprintf(frame, sizeof frame, "%06lld", static_cast<long long>(Engine::Time::frameCount()));
    auto file = options_.captureDir / (std::string(frame) + "_" + what + ".png");
    std::string error;
    // A failed capture counts as a failure of the whole run, not just a lost picture.
    if (Engine::ScreenCapture::CaptureScreenshot(file, &error)) Line("capture " + file.string());
    else Fail("cannot capture the screen: " + error);
}

void HeadlessGame::Fail(const std::string& message) {
    // Only the first message is kept. Later calls return here, so a fault in the shutdown cannot
    // hide the one that caused it.
    if (failed_) return;
    // A message the log echo has already printed is not written a second time, but the run still
    // fails.
    if (!echoedErrors_.count(message)) err_ << "flarnow: " << message << "\n";
    // Done reads this flag, so the frame loop ends once the current step returns.
    failed_ = true;
    // The run stops at its first failure: what follows from it (a loader whose asset
    // failed to load, the orderly end) would only repeat it.
    Engine::Debug::SetEcho(false);
}

// Runs before the runtime exists, so a false result lets Run leave with code 2 and nothing to take
// down. Each failing check has already told its reason through Fail.
bool HeadlessGame::CheckOptions() {
    namespace fs = std::filesystem;
    if (!fs::is_directory(options_.assetsDir / "Scenes")) {
        Fail("no designer data at " + options_.assetsDir.string() + " (expected a Scenes/ folder)");
        return false;
    }
    // An empty path is allowed and leaves the profile at its defaults.
    if (!options_.profile.empty()) {
        std::string error;
        auto profile = Platform::DeviceProfile::Load(options_.profile, error);
        if (!profile) {
            Fail("device profile " + error);
            return false;
        }
        profile_ = std::move(*profile);
    }
    // Has to come after the profile is loaded: an address named there wins, and a profile without
    // one, or no profile at all, gets the offline one.
    if (profile_.servers.connectionTest.empty()) profile_.servers.connectionTest = kOfflineConnectionTest;
    if (!options_.journal.empty()) {
        // Opening with trunc tests that the file can be written and also empties it, so an earlier
        // journal at this path is gone even if a later check fails.
        std::ofstream probe(options_.journal, std::ios::out | std::ios::trunc);
        if (!probe) {
            Fail("cannot write the journal file " + options_.journal.string());
            return false;
        }
    }
    std::error_code ec;
    // With an error code the call reports trouble instead of throwing, and a folder that already
    // exists is not an error.
    fs::create_directories(options_.dataDir, ec);
    if (ec) {
        Fail("cannot create the data folder " + options_.dataDir.string() + ": " + ec.message());
        return false;
    }
    return true;
}

// Run calls this before it starts the runtime, so the types are known by the time the first scene
// is loaded.
void HeadlessGame::RegisterTypes() {
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes,
                                   &Pelmark::CrossPromo::RegisterCrossPromoServiceTypes,
                                   &Tollane::Quilbo::RegisterSdkServiceTypes});
    Pelmark::Privacy::RegisterPrivacyTypes();
    Pelmark::CrossPromo::RegisterCrossPromoTypes();
    // The cross-promotion service's units: banner, interstitial and rewarded in
    // the native web views, the embedded square in the game's interface.
    Pelmark::CrossPromo::UseAdvertUnits();
    Tollane::Quilbo::RegisterSdkTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
    UI::RegisterTypes();
    GamePlay::Monetization::RegisterGameAdsTypes();
}

// Play calls this once the runtime is up and before the first scene is loaded, so nothing from the
// splash onwards is missed. The handlers capture this, so the object must outlive the events that
// call them.
void HeadlessGame::Subscribe() {
    using GameCore::GameState;
    Engine::OnDesignerDataError().Add([this](const std::string& error) { Fail(error); });
    GameCore::GameController::OnGameStateChangedEvent.Add([this](GameState state, const GameCore::StateArgs&) {
        Line(std::string("state ") + GameStateName(state));
        if (!options_.captureDir.empty()) Capture(GameStateName(state));
        if (state == GameState::GAMEPLAY) {
            // The counter goes up at launch, so the line for the end of the same run, printed at
            // GAME_OVER, carries the same number.
            Line("run " + std::to_string(++runs_) + " launched");
            BeginFlight();
        }
        // Uses the figures TrackFlight stored in earlier frames, so the vehicle need not exist any
        // more at this point.
        if (state == GameState::GAME_OVER) Line(RunLine());
        if (state == GameState::BUILD || state == GameState::LOADING) NoteNewParts();
    });
    World::ProgressionEvents::CheckpointComplete().Add([this](int chunk) {
        ++chunkPasses_;
        // Chunks are counted from 0 in the code and from 1 in the output: index 0 prints "chunk 1
        // passed".
        Line("chunk " + std::to_string(chunk + 1) + " passed");
    });
    World::ProgressionEvents::LevelComplete().Add([this](World::LevelConfig& level) {
        // A player counts a level as done when its last chunk is: leaving it earlier
        // (the results' continue after an earlier chunk) is not a completed level.
        if (!level.IsLastChunkCompleted()) {
            Line("level left: " + level.sceneName + " (its last chunk is not completed yet)");
            return;
        }
        // Done compares this count with the requested number of levels, so the early return above
        // also keeps a level that was merely left from ending the run.
        ++levelsCompleted_;
        auto* coins = GameCore::Currency::CurrencyController::Instance();
        const int balance = coins && coins->mainCurrency ? coins->mainCurrency->Value() : 0;
        levelBalances_.push_back(balance);
        Line("level completed: " + level.sceneName + ", balance " + std::to_string(balance));
    });
    Scenes::Flarnow::Scripts::Crates::CratesController::CrateCompleted.Add(Engine::Delegate<void()>::Keyed(this, nullptr, [this] {
        auto* crates = Scenes::Flarnow::Scripts::Crates::CratesController::Instance();
        const auto* rewards = crates ? crates->CurrentRewards() : nullptr;
        int coins = 0, parts = 0;
        // With no rewards at hand the loop runs over an empty list and the line reports +0 coins.
        // A reward's amount counts only if it has a currency node, and one reward may add both
        // coins and a part.
        for (const auto& reward : rewards ? *rewards : std::vector<Scenes::Flarnow::Scripts::Crates::Reward>{}) {
            if (reward.currencyNode) coins += reward.currencyAmount;
            if (reward.part) ++parts;
        }
        Line("crates opened: +" + std::to_string(coins) + " coins" + (parts ? ", " + std::to_string(parts) + " parts" : ""));
    }));
    using Quality = GameCore::Quality::QualitySettingsController;
    Quality::OnQualityLevelTypeChanged.Add(Engine::Delegate<void(Quality::QualityType)>::Keyed(
        this, nullptr, [this](Quality::QualityType type) {
            const std::string now = GameCore::Quality::QualityName(type);
            // The first notice has no earlier level to compare with, so it prints the new name
            // alone; later ones print the old and the new name.
            Line(quality_.empty() ? "quality " + now : "quality " + quality_ + " -> " + now);
            quality_ = now;
        }));
    World::ProgressionEvents::WorldComplete().Add([this](World::WorldConfig& world) {
        worldCompleted_ = true;
        Line("world completed: " + world.Name());
    });
    if (auto* coins = GameCore::Currency::CurrencyController::Instance(); coins && coins->mainCurrency) {
        // The starting balance is the base for the first difference; without it the first change
        // would be reported as the whole balance.
        balance_ = coins->mainCurrency->Value();
        coins->mainCurrency->Changed.Add([this](GameCore::Currency::CurrencyNode* node) {
            const int now = node->Value();
            // A notice that leaves the value as it was prints nothing. Otherwise the difference is
            // shown with its sign: going from 100 to 70 prints "coins -30, balance 70".
            if (now == balance_) return;
            const int delta = now - balance_;
            balance_ = now;
            Line("coins " + std::string(delta > 0 ? "+" : "") + std::to_string(delta) + ", balance " + std::to_string(now));
        });
    }
    // Upgrade nodes that are not set are skipped, and each handler checks its reference again
    // before reading the node.
    if (auto* upgrades = GameCore::Upgrades::UpgradesController::Instance())
        for (auto* node : {upgrades->slingshot.Get(), upgrades->engine.Get(), upgrades->bonus.Get()})
            if (node)
                node->LevelChanged.Add([this, ref = Engine::Ref<GameCore::Upgrades::UpgradeNode>(node)] {
                    if (ref) Line("upgrade " + ref->id + " now level " + std::to_string(ref->Level()));
                });
    if (GameCore::UI::WindowConfig* rateMe = GameCore::UI::WindowsManager::Generic().rateMe.Get()) {
        rateMe->Shown.Add([this] { Line("rate-me popup shown"); });
        rateMe->Hidden.Add([this, rateMe] {
            // If the window is gone or is of another type the cast gives null, and the line then
            // says the popup was put off.
            auto* popup = dynamic_cast<GamePlay::GameUI::RateMePopUp*>(rateMe->window.Get());
            Line(popup && popup->userRated() ? "rate-me popup answered: rated" : "rate-me popup put off");
        });
    }
    // This handler is meant for one scene load only. It is keyed so that StartCore can remove it
    // by the same key.
    Engine::SceneManager::sceneLoaded().Add(Engine::Delegate<void(Engine::Scene, Engine::LoadSceneMode)>::Keyed(
        this, nullptr, [this](Engine::Scene, Engine::LoadSceneMode) { StartCore(); }));
    SplashScreen::Steps().Add([this](const std::string& step) { Line("splash: " + step); });
    // The SDK's advert mechanisms, for the splash's SDK start.
    Tollane::Quilbo::SetAdvertFactories(Tollane::Quilbo::AdvertImplementations());
    Tollane::Quilbo::QBSDK::InitializationStartEvent.Add([this] { Line("sdk: the advert provider starts"); });
    // Records the parts that are already unlocked at the start, without printing them, so
    // NoteNewParts tells only of those gained during this session.
    if (auto* parts = Parts::PartsCollectionSO::Instance())
        for (auto* type : parts->Types())
            for (auto* part : parts->GetTemplatesByType(type))
                if (part->IsUnlocked()) unlockedParts_.insert(part->name());
}

namespace {
// Follows the chain from the site to its base part and that part's body, any of which may be
// missing. The zero vector returned then is also a possible position, so callers must look at the
// flag and not at the value.
Engine::Vector3 VehicleAt(bool& found) {
    found = false;
    Base* site = Base::Instance();
    Parts::BasePart* root = site ? site->GetBasePart() : nullptr;
    Engine::Rigidbody* body = root ? root->ChildRigidbody() : nullptr;
    if (!body) return {};
    found = true;
    return body->position();
}

// The number of digits is fixed, so 12.34 with one digit becomes "12.3" and 5 becomes "5.0".
std::string Fixed(double value, int digits) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(digits) << value;
    return text.str();
}
}  // namespace

// Takes the parts and the start position at the moment GAMEPLAY begins. The names are joined with
// spaces, a part used twice appears twice, and an instance without a template is left out.
void HeadlessGame::BeginFlight() {
    runParts_.clear();
    if (Base* site = Base::Instance())
        for (Parts::PartInstance* instance : site->RegisteredInstances())
            if (Parts::PartTemplateSO* part = instance ? instance->PartTemplate() : nullptr)
                runParts_ += (runParts_.empty() ? "" : " ") + part->name();
    bool found = false;
    Engine::Vector3 at = VehicleAt(found);
    // Without a vehicle body tracking stays off for this run, and its peak and distance are
    // reported as 0.0.
    flying_ = found;
    // Setting the last position to the start gives a distance of 0 if the run ends before a single
    // frame is tracked.
    startX_ = lastX_ = at.x;
    startY_ = at.y;
    startZ_ = lastZ_ = at.z;
    peak_ = 0;
}

// Runs at the end of every frame, in any state, so it has to sort out for itself whether there is
// something to measure.
void HeadlessGame::TrackFlight() {
    if (!flying_) return;
    Game::LevelBase* level = Game::LevelBase::instance();
    if (!level || !level->IsStarted()) return;
    bool found = false;
    Engine::Vector3 at = VehicleAt(found);
    // When the vehicle disappears in mid-run the last known position is kept, and the distance is
    // measured up to there.
    if (!found) return;
    // The peak is the rise above the start height: starting at 2 and topping out at 9.5 gives 7.5.
    // It begins at 0, so a vehicle that only falls reports 0 and not a negative height.
    peak_ = std::max(peak_, at.y - startY_);
    lastX_ = at.x;
    lastZ_ = at.z;
}

std::string HeadlessGame::RunLine() const {
    using LevelChunks::LevelStatistics;
    // The distance is the straight line over the ground from start to last position, not the path
    // flown, and height plays no part: 3 along x and 4 along z give 5.0 m.
    const float dx = lastX_ - startX_, dz = lastZ_ - startZ_;
    return "run " + std::to_string(runs_) + " ended: parts " + (runParts_.empty() ? "none" : runParts_) + "; peak " +
           Fixed(peak_, 1) + " m, distance " + Fixed(std::sqrt(dx * dx + dz * dz), 1) + " m, progress " +
           Fixed(LevelStatistics::Progress, 2) + ", goal " + (LevelStatistics::GoalReached ? "reached" : "missed") +
           ", place " + std::to_string(LevelStatistics::PlayerPlace) + ", " +
           std::to_string(LevelStatistics::CollectedCoins) + " coins, " + Seconds(LevelStatistics::RaceTime()) +
           ObjectivesText();
}

// Returns text that starts with a comma so it can be appended to the run line, such as ",
// objectives 2/3 reached". With no controller or no objectives it is empty and the line simply
// ends earlier.
std::string HeadlessGame::ObjectivesText() {
    using Scenes::Flarnow::Scripts::Achievements::AchievementsController;
    auto* controller = AchievementsController::InstanceExists() ? AchievementsController::Instance() : nullptr;
    if (!controller || controller->Count() == 0) return "";
    int reached = 0;
    for (auto* objective : controller->Achievements())
        if (objective->IsCompletedInRun()) ++reached;
    return ", objectives " + std::to_string(reached) + "/" + std::to_string(controller->Count()) + " reached";
}

void HeadlessGame::NoteNewParts() {
    auto* parts = Parts::PartsCollectionSO::Instance();
    if (!parts) return;
    for (auto* type : parts->Types())
        for (auto* part : parts->GetTemplatesByType(type))
            if (part->IsUnlocked() && unlockedParts_.insert(part->name()).second) Line("new part: " + part->name());
}

void HeadlessGame::StartCore() {
    // Removes its own handler first, so later scene loads do not start the services again.
    Engine::SceneManager::sceneLoaded().RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    // The splash starts the services when the configuration does not; either way the
    // start order is printed once, and every consent change from then on.
    auto report = [this](bool ok) {
        // The same result can arrive twice, from the event and from the check at the end of this
        // method. The guard prints the order once and also avoids subscribing to the consent
        // changes twice.
        if (coreReported_) return;
        coreReported_ = true;
        std::string order;
        for (const auto& name : Pelmark::Core::StartOrder()) order += (order.empty() ? "" : ", ") + name;
        Line(std::string("core ") + (ok ? "initialised" : "failed to initialise") + "; services: " + order);
        if (auto consent = Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>())
            consent->ConsentStatusChanged().Add(
                [this](Pelmark::Privacy::ConsentType type, Pelmark::Privacy::ConsentStatus status) {
                    Line("consent " + Pelmark::Privacy::ToString(type) + ": " + Pelmark::Privacy::ToString(status));
                });
    };
    // Both handlers are added before the automatic start, so a result raised during that call is
    // caught as well.
    Pelmark::Core::InitializationSucceeded().Add([report] { report(true); });
    Pelmark::Core::InitializationFailed().Add([report] { report(false); });
    try {
        Pelmark::Core::RunAutomaticStart();
    } catch (const Pelmark::Serialization::Json::InvalidJsonFormatException& e) {
        Fail(e.what());  // a corrupt configuration: the start-up stops
        return;
    }
    // Covers services that are already up by now. If they are not, the line waits for one of the
    // two events, for instance after the splash has started them.
    if (Pelmark::Core::IsInitialized()) report(true);
}

namespace {
/// The policy's requests to the advert side, each also told as an event line
/// (the banner only when the wish changes).
class ReportedAds final : public GameCore::Monetization::IAdsSDK {
public:
    ReportedAds(std::shared_ptr<IAdsSDK> inner, std::function<void(const std::string&)> line)
        : inner_(std::move(inner)), line_(std::move(line)) {}
    void ShowBanner() override {
        // Repeated requests print one line until the banner is hidden, but every request is still
        // passed on.
        if (!bannerWanted_) line_("advert: the policy shows the banner");
        bannerWanted_ = true;
        inner_->ShowBanner();
    }
    void HideBanner() override {
        // The wish starts as false, so hiding a banner nobody asked for is passed on silently.
        if (bannerWanted_) line_("advert: the policy hides the banner");
        bannerWanted_ = false;
        inner_->HideBanner();
    }
    void ShowInterstitial(const std::string& placement) override {
        line_("advert: the policy asks for an interstitial (" + placement + ")");
        inner_->ShowInterstitial(placement);
    }
    bool IsRewardedReady(const std::string& placement) override { return inner_->IsRewardedReady(placement); }
    void ShowRewarded(const std::string& placement) override {
        line_("advert: the policy asks for a rewarded video (" + placement + ")");
        inner_->ShowRewarded(placement);
    }
    // Listeners are registered with the wrapped object directly, so its events reach them without
    // passing through this class.
    void AddListener(GameCore::Monetization::AdsEvent event, Handler handler) override {
        inner_->AddListener(event, std::move(handler));
    }
    bool RemoveListener(GameCore::Monetization::AdsEvent event, const Handler& handler) override {
        return inner_->RemoveListener(event, handler);
    }

private:
    std::shared_ptr<IAdsSDK> inner_;
    std::function<void(const std::string&)> line_;
    bool bannerWanted_ = false;
};
}  // namespace

void HeadlessGame::SubscribeAdverts() {
    using GamePlay::Monetization::AdsConfig;
    using Tollane::Quilbo::QBSDK;
    // Wraps whatever adsSDK holds at this moment, so it must run after the adverts are installed.
    // If none is set, the policy's requests go unreported while the event lines below still work.
    if (AdsConfig::adsSDK)
        AdsConfig::adsSDK =
            std::make_shared<ReportedAds>(AdsConfig::adsSDK, [this](const std::string& text) { Line(text); });
    const void* key = this;
    auto line = [this, key](Engine::Event<>& event, const void* tag, std::string text) {
        event.Add(Engine::Delegate<void()>::Keyed(key, tag, [this, text] { Line(text); }));
    };
    // Only the addresses matter: together with this, each gives a handler its own key. They are
    // static so that the addresses stay valid and distinct after the method returns.
    static const char tags[8] = {};
    // A full-screen advert's lines name its source: the mediation provider or cross-promotion.
    auto sourced = [this, key](Engine::Event<>& event, const void* tag, std::string text, bool rewarded) {
        // The source is looked up when the event fires and not when the handler is added, since it
        // can differ from one advert to the next.
        event.Add(Engine::Delegate<void()>::Keyed(key, tag, [this, text, rewarded] { Line(text + SourceNote(rewarded)); }));
    };
    sourced(QBSDK::InterstitialDisplayEvent, &tags[0], "advert: interstitial shown", false);
    sourced(QBSDK::InterstitialCloseEvent, &tags[1], "advert: interstitial closed", false);
    line(QBSDK::InterstitialFailEvent, &tags[2], "advert: no interstitial to show");
    line(QBSDK::BannerDisplayEvent, &tags[3], "advert: banner shown");
    sourced(QBSDK::VideoSuccessEvent, &tags[4], "advert: rewarded video watched", true);
    sourced(QBSDK::VideoCancelEvent, &tags[5], "advert: rewarded video cancelled", true);
    sourced(QBSDK::VideoFailEvent, &tags[6], "advert: no rewarded video to show", true);
    sourced(QBSDK::VideoDisplayEvent, &tags[7], "advert: rewarded video shown", true);
}

// Gives an empty note when there is no SDK object, when the mechanism is of another type, or when
// no source is recorded, so the event line stays readable without it.
std::string HeadlessGame::SourceNote(bool rewarded) {
    using namespace Tollane::Quilbo;
    auto* sdk = QBSDK::Existing();
    AdvertSource source = AdvertSource::None;
    if (auto* m = sdk && rewarded ? dynamic_cast<RewardedMechanism*>(sdk->rewarded()) : nullptr) source = m->LastSource();
    if (auto* m = sdk && !rewarded ? dynamic_cast<InterstitialMechanism*>(sdk->interstitial()) : nullptr)
        source = m->LastSource();
    switch (source) {
        case AdvertSource::Provider: return " (mediation)";
        case AdvertSource::CrossPromotion: return " (cross-promotion)";
        case AdvertSource::None: break;
    }
    return "";
}

bool HeadlessGame::Done() const {
    if (failed_) return true;
    // With a level count given, that alone decides, and completing the world does not end the run.
    // A count of 0 is met at once, before any frame is stepped.
    if (options_.levels) return levelsCompleted_ >= *options_.levels;
    return worldCompleted_;
}

void HeadlessGame::Shutdown() {
    if (!running_) return;
    // Cleared before anything else, so a second call, such as the one from the destructor after
    // Run, returns at once.
    running_ = false;
    // The player goes before the debug panels because its hold condition reads them. The frame
    // system goes too, so no tracking runs while the runtime quits.
    player_.reset();
    if (trackSystem_) Engine::Runtime::Instance().RemoveSystem(trackSystem_);
    trackSystem_ = 0;
    debugPanels_.reset();
    // The destructor also comes through here, and an exception leaving a destructor would end the
    // process. The runtime is reset below even if quitting failed.
    try {
        Engine::Runtime::Instance().Quit();
    } catch (const std::exception& e) {
        Fail(std::string("the shutdown failed: ") + e.what());
    }
    Engine::Runtime::Reset();
}

// Returns 2 when the options are unusable, 1 when something failed later and 0 otherwise.
int HeadlessGame::Run() {
    if (!CheckOptions()) return 2;
    const bool echo = options_.logLevel != "none";
    Engine::Debug::SetEcho(echo);
    Engine::Debug::SetEchoLevel(EchoLevel(options_.logLevel));
    // Remembers the error texts the echo has shown, for Fail to compare with. With logging set to
    // "none" nothing is remembered, and Fail prints its message itself.
    if (echo)
        logListener_ = Engine::Debug::AddListener([this](const std::string& message, const std::string&, Engine::LogType type) {
            if (type == Engine::LogType::Error || type == Engine::LogType::Exception || type == Engine::LogType::Assert)
                echoedErrors_.insert(message);
        });
    RegisterTypes();

    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.assetsDir = options_.assetsDir;
    runtimeOptions.dataDir = options_.dataDir;
    runtimeOptions.randomSeed = options_.seed;
    runtimeOptions.headless = true;
    // Frames are counted on a manual clock (a fixed 60 fps, deterministic); the
    // wall clock starts at the real date, so login days and install times are true.
    Engine::SystemClock system;
    auto clock = std::make_shared<Engine::ManualClock>(system.UtcNow());
    clock->SetUtcOffset(system.UtcOffset());
    runtimeOptions.clock = clock;
    auto& runtime = Engine::Runtime::Start(runtimeOptions);
    running_ = true;
    // Headless, a downloaded clip (the cross-promotion square's) plays for a usual promotional length.
    Engine::VideoPlayer::SetDefaultUrlLength(15);
    try {
        auto& device = Platform::Device::Start(profile_);
        if (!options_.journal.empty()) {
            std::string error;
            // Play is still entered after this, but the failure flag makes its frame loop end
            // before the first step.
            if (!device.journal().WriteTo(options_.journal, error)) Fail(error);
        }
        Play(runtime);
    } catch (const std::exception& e) {
        // Whatever escaped, the runtime still ends in order (quit callbacks, objects, services).
        Fail(std::string("unexpected failure: ") + e.what());
    }
    // Comes before the exit code is chosen, so a failure while shutting down also turns the result
    // into 1.
    Shutdown();
    return failed_ ? 1 : 0;
}

void HeadlessGame::Play(Engine::Runtime& runtime) {
    if (auto* layers = GameCore::LayerConfig::Instance()) layers->ApplyLayerNames();

    auto& controller = GameCore::GameController::Instance();
    Line("launch " + std::to_string(controller.LaunchCount()) + ", session " + std::to_string(controller.SessionCount()));
    Subscribe();
    // The advert policy, remote values and game events take their places in the lower layers.
    GamePlay::Monetization::InstallGameAdverts();
    SubscribeAdverts();
    player_ = std::make_unique<AutoPlayer>(options_.seed, [this](const std::string& text) { Line(text); });
    // Runs at the end of the frame, so it reads the position after the earlier phases of that
    // frame have moved the vehicle.
    trackSystem_ = runtime.AddSystem(Engine::FramePhase::EndOfFrame, [this] { TrackFlight(); });
    if (options_.debugPanels) {
        debugPanels_ = std::make_unique<DebugPanelDriver>([this](const std::string& text) { Line(text); });
        if (!debugPanels_->Ok()) Fail("the developer panels are missing from the designer data");
        // The automatic player stays idle until both panels have been used. A driver whose
        // template is missing also counts as done, so the wait cannot last forever.
        player_->HoldUntil([this] { return debugPanels_->Done(); });
    }
    Engine::SceneManager::LoadScene(kFirstScene);

    // The built-in limit is 60 x 60 x 60 = 216000 frames. A limit from the options replaces it and
    // may be lower or higher; 600 frames are 10 seconds of game time.
    long limit = options_.frames.value_or(kFrameLimit);
    long frame = 0;
    for (; frame < limit && !Done(); ++frame) runtime.Step();
    // Reaching a limit the caller asked for is a normal end that still prints the summary. Only
    // running into the built-in limit with the goal unmet is a failure.
    bool stuck = !options_.frames && !Done();
    if (stuck) Fail("the autoplay made no progress within " + std::to_string(kFrameLimit) + " frames");

    if (!failed_) {
        auto* coins = GameCore::Currency::CurrencyController::Instance();
        // A missing currency is shown as "?" so that it cannot be mistaken for an empty purse.
        std::string balance = coins && coins->mainCurrency ? std::to_string(coins->mainCurrency->Value()) : "?";
        std::string afterLevels;
        for (int value : levelBalances_) afterLevels += (afterLevels.empty() ? "" : ", ") + std::to_string(value);
        Line("summary: " + std::to_string(Engine::Time::frameCount()) + " frames (" + Seconds(Engine::Time::time()) +
             "), " + std::to_string(runs_) + " runs, " + std::to_string(chunkPasses_) + " chunk passes, " +
             std::to_string(levelsCompleted_) + " levels completed" + (worldCompleted_ ? ", world completed" : "") +
             ", balance " + balance + (afterLevels.empty() ? "" : " (after each level: " + afterLevels + ")") +
             ", state " + GameStateName(controller.CurrentGameState()));
    }
}

}  // namespace Flarnow
