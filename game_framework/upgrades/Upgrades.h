#pragma once
// Levelled upgrades. An UpgradeNode (designer asset) prices each level from
// its price curve and values it from its value curve; its level persists
// under "upgrade_" + id + "_level" (1 until first changed). An UpgradeButton
// buys the next level with the price currency, or, when the player cannot
// afford it, for a rewarded video of the node's type. UpgradesController is
// the persistent holder of the game's three upgrades.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "game_framework/UserData/UserDataValues.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/upgrades/AdvertAccess.h"

namespace GameCore::Upgrades {

/// The persisted level of one upgrade id.
class Upgrade {
public:
    Upgrade(const std::string& id, int initLevel);
    /// The stored identifier text (never written by the game).
    const std::string& Id() { return id.Value(); }
    int Level() { return level.Value(); }
    void SetLevel(int value) { level.SetValue(value); }

private:
    Utils::UserData::UserDataString id;
    Utils::UserData::UserDataInt level;
};

/// The cached levels by upgrade id.
class Upgrades {
public:
    static Upgrade& GetUpgrade(const std::string& id);
    static int GetLevel(const std::string& id);
    static void AddLevel(const std::string& id, int value);
    static void SetLevel(const std::string& id, int value);
};

class UpgradeNode : public Engine::ScriptableObject {
public:
    std::string id;
    Ads::VideoAdType videoAdType = Ads::VideoAdType::Upgrade1;
    Engine::AnimationCurve priceCurve;
    Engine::AnimationCurve valueCurve;
    Engine::Ref<Currency::CurrencyNode> priceCurrency;
    std::string valueMultiplierRemoteKey;
    float cachedValueMultiplier = -1;
    /// Upper bound of ClampedLevel when > 0; -1: no clamp.
    int MaxLevel = -1;
    int LevelOffset = 0;
    Engine::Event<> LevelChanged;

    int Level() const { return Upgrades::GetLevel(id); }
    /// Level + LevelOffset, clamped to 1..MaxLevel when MaxLevel > 0.
    int ClampedLevel() const;
    /// The price curve at Level, truncated towards zero.
    int Price() const;
    std::string FormattedPrice() const;
    /// The value curve at ClampedLevel times ValueMultiplier.
    float Value();
    /// The remote multiplier of valueMultiplierRemoteKey (1 without key or while not positive).
    float ValueMultiplier();
    /// Whether the price currency's balance covers Price (false without a price currency).
    bool CanAfford() const;
    /// The translation of the lower-cased id.
    std::string Name() const;

    /// Spends Price of the price currency and adds one level. Does nothing
    /// (answers false) when the player cannot afford it.
    bool BuyLevel();
    void BuyLevelForFree();
    void SetLevel(int level);
    void DebugAdd(int value);
};

/// Holds the game's three upgrades; lives on a persistent object made from
/// the resource template "UpgradesController".
class UpgradesController : public Engine::MonoBehaviour {
public:
    static constexpr const char* TemplatePath = "UpgradesController";
    /// Found in the loaded scenes, else instantiated from the template and
    /// kept across scene loads. Null (logged) without a template.
    static UpgradesController* Instance();

    Engine::Ref<UpgradeNode> slingshot;
    Engine::Ref<UpgradeNode> engine;
    Engine::Ref<UpgradeNode> bonus;
};

/// The interactive card of one upgrade.
class UpgradeButton : public Engine::MonoBehaviour, public Engine::IPointerClickHandler {
public:
    /// Raised with the node after a level was paid for with a video (for analytics).
    static Engine::Event<UpgradeNode*>& BoughtByVideo();
    /// False while a video bought from any upgrade button is pending.
    static bool Interactable();

    Engine::Ref<UpgradeNode> upgradeNode;
    Engine::Ref<Engine::Label> upgradeName;
    Engine::Ref<Engine::Label> upgradePrice;
    Engine::Ref<Engine::Label> upgradeLevel;
    Engine::Ref<Engine::Image> bgImage;
    Engine::Color activeColor = Engine::Color::White();
    Engine::Color disabledColor = Engine::Color(0.5f, 0.5f, 0.5f, 1);
    Engine::Color goodLevel = Engine::Color::White();
    Engine::Color lowLevel = Engine::Color::White();
    bool showLevelHint = false;
    std::vector<Engine::Ref<Engine::GameObject>> lowLevelContent;
    std::vector<Engine::Ref<Engine::GameObject>> goodLevelContent;
    Engine::Ref<Engine::Transform> animScaleTransform;
    Engine::Vector3 upgradeScale{1.5f, 1.5f, 1.5f};
    float animDuration = 0.3f;
    Engine::Ref<Engine::GameObject> adContainer;
    Engine::Ref<Engine::Image> tutorialHand;
    bool showTutorial = false;

    void Redraw();
    void OnPointerClick(Engine::PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void BoughtEffect();
    void OnCurrencyChanged(Currency::CurrencyNode*) { Redraw(); }

    Engine::Tween tutorialHandTween;
    Engine::Tween upgradeTween;
    Engine::Vector3 initScale = Engine::Vector3::One();
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::Ref<UpgradeNode> subscribedNode;
    Engine::Ref<Currency::CurrencyNode> subscribedCurrency;
};

}  // namespace GameCore::Upgrades
