/*
 * Chooses, stores and announces a two-step quality level, and holds the scene components that
 * follow it. Every change goes through SetQualityLevel, which updates the engine and the saved
 * data before raising two static events. Reacting components subscribe first and then apply the
 * current level themselves, because a level set before they started raises no new event for them.
 * Asking for Instance() may create the controller from its template, and its Awake picks the
 * stored level or the device default. A separate monitor counts frames between game-state changes
 * and only writes log lines.
 */
#include "game_framework/quality/QualitySettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/math/Format.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/SystemInfo.h"
#include "engine/runtime/Time.h"
#include "game_framework/GameController.h"
#include "game_framework/UserData/DataManager.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::Quality {

using Controller = QualitySettingsController;
using Engine::QualitySettings;
using GameCore::Utils::UserData::UserDataManager;

// Both events are static and outlive any component, so each listener has to remove itself in its
// OnDestroy.
Engine::Event<int> QualitySettingsController::OnQualityLevelChanged;
Engine::Event<QualitySettingsController::QualityType> QualitySettingsController::OnQualityLevelTypeChanged;

namespace {
// Besides -1, the value -999 marks a system text without a readable level; it is cached like a
// real one, so the text is parsed only once.
int androidLevelApi = -1;  // -1: not read yet

Engine::Ref<Controller>& Registered() {
    static Engine::Ref<Controller> controller;
    return controller;
}

Controller* CreateController() {
    auto* prefab = Engine::Resources::Load<Engine::GameObject>(Controller::TemplatePath);
    if (!prefab) {
        Engine::Debug::LogError(Engine::Format("There is no prefab of {0} at path: {1}", "QualitySettingsController",
                                               Controller::TemplatePath));
        return nullptr;
    }
    Engine::GameObject* copy = Engine::Instantiate(prefab);
    // Both a failed copy and a template without the component end in the error below and a null
    // result, which callers of Instance() check for.
    auto* controller = copy ? copy->GetComponentInChildren<Controller>(true) : nullptr;
    if (!controller) Engine::Debug::LogError("The QualitySettingsController template holds no QualitySettingsController");
    return controller;
}
}  // namespace

const char* QualityName(Controller::QualityType type) {
    switch (type) {
        case Controller::QualityType::LOW: return "LOW";
        case Controller::QualityType::ULTRA: return "ULTRA";
        // LENGTH is a count, not a level, and shares this branch with values outside the enum.
        default: return "LENGTH";
    }
}

// ---- controller ----

Controller* QualitySettingsController::Instance() {
    // A live registered controller is returned directly; the search and the creation run only when
    // there is none.
    if (Registered()) return Registered().Get();
    return GameCore::Utils::Singletons::FindOrCreatePersistent<Controller>(Registered(), CreateController);
}

// Only looks at the reference, so unlike Instance() it never creates a controller.
bool QualitySettingsController::InstanceIsReady() { return static_cast<bool>(Registered()); }

void QualitySettingsController::Awake() {
    // The first controller to wake takes the slot. A later one leaves it alone but still runs its
    // own Init.
    if (!Registered()) Registered() = this;
    Init();
}

void QualitySettingsController::OnDestroy() {
    // Only the registered controller clears the slot, so destroying a duplicate does not
    // unregister the one in use.
    if (Registered().Get() == this) Registered().Reset();
}

void QualitySettingsController::Init() {
    if (isInited) return;
    isInited = true;
    auto& data = UserDataManager::Instance();
    // HasKey is needed because QualityLevel() returns 1 for a missing key, which would hide the
    // device default. SetQualityLevel stores whatever is chosen, so a default picked on the first
    // run is read back as the stored level later, unless AlwaysUseDefaultQuality is set; then the
    // default overwrites it.
    if (!AlwaysUseDefaultQuality && data.HasKey(DataKey())) SetQualityLevel(QualityLevel());
    else SetQualityLevel(DefaultQualityLevel());
}

std::string QualitySettingsController::DataKey() {
    return Engine::Format("{0}_{1}", DataName, Engine::SystemInfo::deviceName());
}

// Reads the saved data rather than QualityLevelType, and does not clamp; a stored value outside
// 0..1 is corrected only when it passes through SetQualityLevel.
int QualitySettingsController::QualityLevel() const { return UserDataManager::Instance().LoadInt(DataKey(), 1); }

void QualitySettingsController::SetQualityLevel(int level) {
    // Clamping keeps the cast below from yielding LENGTH or an undefined level: 5 becomes 1 and -3
    // becomes 0.
    level = std::clamp(level, 0, 1);
    QualityLevelType = static_cast<QualityType>(level);
    QualitySettings::SetQualityLevel(level);
    QualitySettings::SetShadowsEnabled(false);
    Engine::Application::SetTargetFrameRate(60);
    UserDataManager::Instance().Save(DataKey(), level);
    // Raised last, so a listener that reads the field or the stored level already sees the new
    // one. Setting the same level again raises both events as well.
    OnQualityLevelChanged.Invoke(level);
    OnQualityLevelTypeChanged.Invoke(QualityLevelType);
}

// Next and previous step from the level this switch set last (the one its button
// shows), not from the engine's index: the device benchmark moves that index on
// its own at every level start, and stepping from it could leave the level as it was.
void QualitySettingsController::SetNextQualityLevel() {
    int level = static_cast<int>(QualityLevelType) + 1;
    // From ULTRA, 1 + 1 = 2 wraps to 0. With two levels, next and previous lead to the same place.
    SetQualityLevel(level >= 2 ? 0 : level);
}

void QualitySettingsController::SetPrevQualityLevel() {
    int level = static_cast<int>(QualityLevelType) - 1;
    SetQualityLevel(level < 0 ? 1 : level);
}

int QualitySettingsController::DefaultQualityLevel() {
    // The memory comparison is strict: 4224 MB gives LOW and 4225 MB gives ULTRA.
    return IsAndroid9orAbove() && Engine::SystemInfo::systemMemorySize() > UltraMemoryMb ? 1 : 0;
}

bool QualitySettingsController::IsAndroid9orAbove() {
    const int api = AndroidLevelAPI();
    // API 28 is Android 9. An unknown level passes too, which leaves the decision to the memory
    // size alone.
    return api == -999 || api > 27;
}

int QualitySettingsController::AndroidLevelAPI() {
    if (androidLevelApi != -1) return androidLevelApi;
    const std::string os = Engine::SystemInfo::operatingSystem();
    const auto at = os.find("API-");
    if (at == std::string::npos) {
        androidLevelApi = -999;
    } else {
        // Takes up to three characters after the marker and trims spaces: "API-30 (" gives "30 "
        // and then 30. If the text ends right after the marker, substr returns an empty string,
        // which is handled as unreadable below.
        std::string digits = os.substr(at + 4, 3);
        const auto first = digits.find_first_not_of(' ');
        const auto last = digits.find_last_not_of(' ');
        digits = first == std::string::npos ? "" : digits.substr(first, last - first + 1);
        char* end = nullptr;
        const long value = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
        // The whole trimmed piece must be numeric. "API-9 (x" yields "9 (", where strtol stops at
        // the space, so the result is -999.
        if (digits.empty() || !end || *end != '\0') {
            Engine::Debug::LogError("The Android API level in '" + os + "' is not a number: '" + digits + "'");
            androidLevelApi = -999;
        } else {
            androidLevelApi = static_cast<int>(value);
        }
    }
    // A diagnostic, not a failure: an info line (a normal run prints no error line).
    Engine::Debug::Log("[OS] " + os + "\n[API] " + std::to_string(androidLevelApi));
    return androidLevelApi;
}

void QualitySettingsController::Reset() {
    androidLevelApi = -1;
    // Drops the reference without destroying the object; the next Instance() call searches for a
    // controller or creates one.
    Registered().Reset();
}

// ---- reactors ----

void QualityEventTrigger::Start() {
    Controller::OnQualityLevelChanged.Add(this, &QualityEventTrigger::Apply);
    subscribed = true;
    // Covers a controller whose level was set before this component subscribed.
    if (Controller* controller = Controller::Instance()) Apply(controller->QualityLevel());
}

void QualityEventTrigger::OnDestroy() {
    // OnDestroy can run without Start having run, and the flag skips the removal in that case.
    if (subscribed) Controller::OnQualityLevelChanged.Remove(this, &QualityEventTrigger::Apply);
}

void QualityEventTrigger::Apply(int level) {
    // With the initial two entries, levels 0 and 1 both have their own event. If the list is cut
    // to one entry, level 1 raises the default event.
    if (level >= 0 && level < int(qualityEvent.size())) qualityEvent[level].QualitySet.Invoke();
    else defaultSettings.QualitySet.Invoke();
}

void QualityObjectActivator::Start() {
    const bool active = gameObject()->activeSelf();
    // Records the object's own state as the fallback, replacing any values set in the editor. It
    // has to happen before the first Apply, which may change that state.
    defaultSettings.enableStatus = defaultSettings.enableStatusOnAndroid = active;
    Controller::OnQualityLevelChanged.Add(this, &QualityObjectActivator::Apply);
    subscribed = true;
    if (Controller* controller = Controller::Instance()) Apply(controller->QualityLevel());
}

void QualityObjectActivator::OnDestroy() {
    if (subscribed) Controller::OnQualityLevelChanged.Remove(this, &QualityObjectActivator::Apply);
}

void QualityObjectActivator::Apply(int level) {
    const bool on = level >= 0 && level < int(objectSettings.size()) ? objectSettings[level].CanEnable()
                                                                      : defaultSettings.CanEnable();
    // The subscription is tied to OnDestroy, not to the active state, so an object switched off
    // here still hears the next change and can be switched on again.
    gameObject()->SetActive(on);
}

void QualityParticlesLimiter::Awake() {
    if (dontChangeChilds) {
        // Without a particle system on this object, the list wired in the editor is kept; the
        // other branch always rebuilds the list.
        if (auto* own = GetComponent<Engine::ParticleSystem>()) particles = {Engine::Ref<Engine::ParticleSystem>(own)};
    } else {
        particles.clear();
        for (auto* system : GetComponentsInChildren<Engine::ParticleSystem>(true)) particles.emplace_back(system);
    }
    // Empty references go before the defaults are recorded, because Apply pairs particles[i] with
    // defaultSettings[i] by index.
    particles.erase(std::remove_if(particles.begin(), particles.end(), [](const auto& p) { return !p; }), particles.end());
    if (particles.empty()) {
        // Happens before subscribing, so OnDestroy finds the flag unset and has nothing to remove.
        Engine::Object::Destroy(this);
        return;
    }
    defaultSettings.clear();
    for (const auto& system : particles) {
        // A limited system always simulates, seen or not.
        system->cullingMode = Engine::ParticleSystemCullingMode::AlwaysSimulate;
        // The original limits must be captured before the first Apply below overwrites them.
        defaultSettings.push_back({system->name(), system->maxParticles, system->rateOverTime, system->rateOverDistance});
    }
    Controller::OnQualityLevelChanged.Add(this, &QualityParticlesLimiter::Apply);
    subscribed = true;
    if (Controller* controller = Controller::Instance()) Apply(controller->QualityLevel());
}

void QualityParticlesLimiter::OnDestroy() {
    if (subscribed) Controller::OnQualityLevelChanged.Remove(this, &QualityParticlesLimiter::Apply);
}

void QualityParticlesLimiter::Apply(int level) {
    for (size_t i = 0; i < particles.size(); ++i) {
        Engine::ParticleSystem* system = particles[i].Get();
        // A system destroyed later is skipped but keeps its slot, so the indexes of the others
        // still match their defaults.
        if (!system) continue;
        const ParticlesSettings& settings =
            level >= 0 && level < int(particlesSettings.size()) ? particlesSettings[level] : defaultSettings[i];
        system->maxParticles = settings.maxParticles;
        // A limit of 0 turns emission off. The initial entries for both levels are 0, so an
        // unedited component silences its systems at either level.
        system->emissionEnabled = settings.maxParticles > 0;
        system->rateOverTime = settings.rateOverTime;
        system->rateOverDistance = settings.rateOverDistance;
    }
}

// ---- button ----

void QualityButton::Start() {
    Controller::OnQualityLevelTypeChanged.Add(this, &QualityButton::Show);
    subscribed = true;
    // Shows the level the controller last applied, not the stored number. Later changes reach the
    // label through the event, so the button methods below never set the text themselves.
    if (Controller* controller = Controller::Instance()) Show(controller->QualityLevelType);
}

void QualityButton::OnDestroy() {
    if (subscribed) Controller::OnQualityLevelTypeChanged.Remove(this, &QualityButton::Show);
}

void QualityButton::Show(Controller::QualityType type) {
    if (title) title->SetText(QualityName(type));
}

void QualityButton::SwitchQuality() { SetPrevQuality(); }
void QualityButton::SetPrevQuality() {
    if (Controller* controller = Controller::Instance()) controller->SetPrevQualityLevel();
}
void QualityButton::SetNextQuality() {
    if (Controller* controller = Controller::Instance()) controller->SetNextQualityLevel();
}
void QualityButton::SetQuality(int level) {
    // The controller clamps the number, so a button wired with 7 selects ULTRA.
    if (Controller* controller = Controller::Instance()) controller->SetQualityLevel(level);
}

// ---- frame-rate monitor ----

void QualityAndroidSetting::Awake() {
    // A lambda cannot be compared for removal, so it is registered under a key made of this object
    // and a null pointer. OnDestroy must build the same key to remove it.
    GameController::OnGameStateChangedEvent.Add(Engine::Delegate<void(GameState, const StateArgs&)>::Keyed(
        this, nullptr, [this](GameState, const StateArgs&) { StateChanged(); }));
    subscribed = true;
}

void QualityAndroidSetting::OnDestroy() {
    if (subscribed)
        GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
}

void QualityAndroidSetting::StateChanged() {
    // State changes alternate: one opens a measured stretch and the next closes it and reports,
    // whatever the states are.
    if (!Active) {
        // Each stretch is measured on its own: the window starts empty.
        Active = true;
        lastTime = Engine::Time::realtimeSinceStartup();
        totalTime = 0;
        averageFPS = 0;
        deltaTimes.clear();
        Engine::Debug::Log("Fps Active");
        return;
    }
    const int target = Engine::Application::targetFrameRate();
    Engine::Debug::Log("FPS set: " + std::to_string(target));
    Engine::Debug::Log("Fps deactive " + std::to_string(averageFPS));
    Active = false;
    // With a target of 60 and a margin of 10, a count of 49 is reported and 50 is not.
    if (averageFPS + FPSMargin < target) Engine::Debug::Log("To low FPS!!!");
}

void QualityAndroidSetting::Update() {
    if (!Active) return;
    const float now = Engine::Time::realtimeSinceStartup();
    delta = now - lastTime;
    // averageFPS is the number of frame times in the window, so it must change together with
    // deltaTimes. Old frames are dropped until the total is at most one second, and then the new
    // one is added. With frames of 0.25 s, a total of 1.25 falls to 1.0 and returns to 1.25, so
    // the count stays at 5.
    while (totalTime > 1 && !deltaTimes.empty()) {
        totalTime -= deltaTimes.front();
        deltaTimes.pop_front();
        --averageFPS;
    }
    deltaTimes.push_back(delta);
    totalTime += delta;
    ++averageFPS;
    lastTime = now;
}

// ---- types ----

void RegisterQualityTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Enum<Controller::QualityType>("GameCore.Quality.QualitySettingsController.QualityType",
                                                {{"LOW", Controller::QualityType::LOW},
                                                 {"ULTRA", Controller::QualityType::ULTRA},
                                                 {"LENGTH", Controller::QualityType::LENGTH}});
    // Only the default switch is registered; the current level is kept in the player data instead.
    TypeRegistry::Class<Controller>("GameCore.Quality.QualitySettingsController")
        .Base<Engine::MonoBehaviour>()
        .Field<&Controller::AlwaysUseDefaultQuality>("AlwaysUseDefaultQuality");
    TypeRegistry::Class<QualityEventTrigger::QualityEvent>("GameCore.Quality.QualityEventTrigger.QualityEvent")
        .Field<&QualityEventTrigger::QualityEvent::name>("name")
        .Field<&QualityEventTrigger::QualityEvent::QualitySet>("QualitySet");
    TypeRegistry::Class<QualityEventTrigger>("GameCore.Quality.QualityEventTrigger")
        .Base<Engine::MonoBehaviour>()
        .Field<&QualityEventTrigger::qualityEvent>("qualityEvent")
        .Field<&QualityEventTrigger::defaultSettings>("defaultSettings");
    TypeRegistry::Class<QualityObjectActivator::ObjectSettings>("GameCore.Quality.QualityObjectActivator.ObjectSettings")
        .Field<&QualityObjectActivator::ObjectSettings::name>("name")
        .Field<&QualityObjectActivator::ObjectSettings::enableStatus>("enableStatus")
        .Field<&QualityObjectActivator::ObjectSettings::enableStatusOnAndroid>("enableStatusOnAndroid");
    TypeRegistry::Class<QualityObjectActivator>("GameCore.Quality.QualityObjectActivator")
        .Base<Engine::MonoBehaviour>()
        .Field<&QualityObjectActivator::objectSettings>("objectSettings")
        .Field<&QualityObjectActivator::defaultSettings>("defaultSettings");
    TypeRegistry::Class<QualityParticlesLimiter::ParticlesSettings>(
        "GameCore.Quality.QualityParticlesLimiter.ParticlesSettings")
        .Field<&QualityParticlesLimiter::ParticlesSettings::name>("name")
        .Field<&QualityParticlesLimiter::ParticlesSettings::maxParticles>("maxParticles")
        .Field<&QualityParticlesLimiter::ParticlesSettings::rateOverTime>("rateOverTime")
        .Field<&QualityParticlesLimiter::ParticlesSettings::rateOverDistance>("rateOverDistance");
    TypeRegistry::Class<QualityParticlesLimiter>("GameCore.Quality.QualityParticlesLimiter")
        .Base<Engine::MonoBehaviour>()
        .Field<&QualityParticlesLimiter::dontChangeChilds>("dontChangeChilds")
        .Field<&QualityParticlesLimiter::particlesSettings>("particlesSettings")
        .Field<&QualityParticlesLimiter::particles>("particles");
    // SendEvent is registered like the others although its body is empty.
    TypeRegistry::Class<QualityButton>("GameCore.Quality.QualityButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&QualityButton::title>("title")
        .Method<&QualityButton::SwitchQuality>("SwitchQuality")
        .Method<&QualityButton::SetPrevQuality>("SetPrevQuality")
        .Method<&QualityButton::SetNextQuality>("SetNextQuality")
        .Method<&QualityButton::SetQuality>("SetQuality")
        .Method<&QualityButton::SendEvent>("SendEvent");
    // The margin is the only registered field; the measuring fields are reset at the start of each
    // stretch.
    TypeRegistry::Class<QualityAndroidSetting>("GameCore.Quality.QualityAndroidSetting")
        .Base<Engine::MonoBehaviour>()
        .Field<&QualityAndroidSetting::FPSMargin>("FPSMargin");
    static bool hooked = false;
    // Keeps a repeated call of this function from adding a second reset handler.
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add([] { QualitySettingsController::Reset(); });
    }
}

}  // namespace GameCore::Quality
