#pragma once
// The two-level quality switch, LOW or ULTRA, kept per device name. The first
// use picks a default from the Android API level and the system memory; every
// change sets the engine's quality level to the same index, switches shadows
// off, fixes the frame rate at 60, stores the choice (player data
// "QualityDataName_<device name>") and tells the listeners. Scene components
// react to the level: QualityEventTrigger (an event per level),
// QualityObjectActivator (its object on or off), QualityParticlesLimiter
// (particle counts and rates). QualityButton shows and cycles the level;
// QualityAndroidSetting logs when the frame rate between two state changes
// falls short of the target. Nothing else calls the controller: it is made
// when one of these asks for it.
//
//   auto* quality = QualitySettingsController::Instance();
//   if (quality) quality->SetNextQualityLevel();
//
// Threading: main thread only. The controller lives across scene loads.

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/DesignerEvent.h"
#include "engine/media/Media.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Label.h"

namespace GameCore::Quality {

class QualitySettingsController final : public Engine::MonoBehaviour {
public:
    enum class QualityType { LOW = 0, ULTRA = 1, LENGTH = 2 };
    static constexpr const char* TemplatePath = "QualitySettingsController";
    static constexpr const char* DataName = "QualityDataName";
    /// The smallest memory (megabytes) above which a recent device starts on ULTRA.
    static constexpr int UltraMemoryMb = 4224;

    static Engine::Event<int> OnQualityLevelChanged;
    static Engine::Event<QualityType> OnQualityLevelTypeChanged;

    bool AlwaysUseDefaultQuality = false;
    QualityType QualityLevelType = QualityType::ULTRA;

    /// The registered controller; else one found in the scene; else a copy of
    /// the template, kept across scene loads. Null (an error line) without the template.
    static QualitySettingsController* Instance();
    static bool InstanceIsReady();

    void Awake() override;
    void OnDestroy() override;

    /// The stored level (default 1).
    int QualityLevel() const;
    /// Clamps to 0..1, then engine level, shadows off, 60 fps, stored, both events.
    void SetQualityLevel(int level);
    /// The next or previous level after the one this switch set last, wrapping.
    void SetNextQualityLevel();
    void SetPrevQualityLevel();
    void SwitchQualityLevel() { SetPrevQualityLevel(); }
    /// ULTRA on Android 9 or later (or an unknown API) with more than 4224 MB, else LOW.
    static int DefaultQualityLevel();
    static bool IsAndroid9orAbove();
    /// The API level of the operating-system text ("... API-30 ..."), -999 when
    /// it has none; read once per process (Reset clears it).
    static int AndroidLevelAPI();
    /// The per-device key of the stored level.
    static std::string DataKey();
    static void Reset();

private:
    void Init();
    bool isInited = false;
};

/// Raises an editor-wired event per quality level.
class QualityEventTrigger final : public Engine::MonoBehaviour {
public:
    struct QualityEvent {
        std::string name;
        Engine::DesignerEvent QualitySet;
    };
    std::vector<QualityEvent> qualityEvent{{"LOW", {}}, {"ULTRA", {}}};
    QualityEvent defaultSettings;

    void Start() override;
    void OnDestroy() override;
    void Apply(int level);

private:
    bool subscribed = false;
};

/// Turns its object on or off per quality level.
class QualityObjectActivator final : public Engine::MonoBehaviour {
public:
    struct ObjectSettings {
        std::string name;
        bool enableStatus = true;
        bool enableStatusOnAndroid = true;
        bool CanEnable() const { return enableStatusOnAndroid; }
    };
    std::vector<ObjectSettings> objectSettings{{"LOW", true, true}, {"ULTRA", true, true}};
    ObjectSettings defaultSettings;

    void Start() override;
    void OnDestroy() override;
    void Apply(int level);

private:
    bool subscribed = false;
};

/// Limits the particle systems under it per quality level.
class QualityParticlesLimiter final : public Engine::MonoBehaviour {
public:
    struct ParticlesSettings {
        std::string name;
        int maxParticles = 0;
        float rateOverTime = 0;
        float rateOverDistance = 0;
    };
    bool dontChangeChilds = false;
    std::vector<ParticlesSettings> particlesSettings{{"LOW", 0, 0, 0}, {"ULTRA", 0, 0, 0}};
    std::vector<Engine::Ref<Engine::ParticleSystem>> particles;
    std::vector<ParticlesSettings> defaultSettings;

    void Awake() override;
    void OnDestroy() override;
    void Apply(int level);

private:
    bool subscribed = false;
};

/// A settings button: shows the level's name and cycles it.
class QualityButton final : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Label> title;

    void Start() override;
    void OnDestroy() override;
    void SwitchQuality();
    void SetPrevQuality();
    void SetNextQuality();
    void SetQuality(int level);
    void SendEvent() {}

private:
    void Show(QualitySettingsController::QualityType type);
    bool subscribed = false;
};

/// Logs the frames of every second stretch between game-state changes and
/// whether they fell short of the target frame rate.
class QualityAndroidSetting final : public Engine::MonoBehaviour {
public:
    bool Active = false;
    int FPSMargin = 10;
    float lastTime = 0;
    float totalTime = 0;
    int averageFPS = 0;
    float delta = 0;
    std::deque<float> deltaTimes;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void StateChanged();
    bool subscribed = false;
};

const char* QualityName(QualitySettingsController::QualityType type);
void RegisterQualityTypes();

}  // namespace GameCore::Quality
