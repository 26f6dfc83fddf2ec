/*
 * Runs the upgrade shop: levels stored per id, nodes that turn a level into a price and a value
 * through curves, and buttons that sell the next level for currency or a rewarded video. A click
 * goes from the button to its node, which changes the stored level and raises LevelChanged; that
 * event brings subscribed buttons back to Redraw. All buttons share one lock, held from the
 * request of a video until its answer. Level objects and the lock are dropped when the runtime
 * resets.
 */
#include "game_framework/upgrades/Upgrades.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core_services/Localization/GameLocalization.h"
#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "engine/math/Format.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/sound/Sounds.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::Upgrades {

using Utils::UserData::UserDataManager;

// Both entries derive from the identifier: "speed" is kept under "upgrade_speed" and
// "upgrade_speed_level". Changing the prefix or suffix would lose touch with levels saved under
// the old keys.
Upgrade::Upgrade(const std::string& identifier, int initLevel)
    : id("upgrade_" + identifier, UserDataManager::Instance(), ""),
      level("upgrade_" + identifier + "_level", UserDataManager::Instance(), initLevel) {}

namespace {
/// The per-id levels; bound to the current runtime's store, so dropped at a reset.
std::map<std::string, std::unique_ptr<Upgrade>>& CachedUpgrades() {
    static std::map<std::string, std::unique_ptr<Upgrade>> cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&cache, nullptr, [] { cache.clear(); }));
    }
    return cache;
}

int Truncated(float value) {
    if (!std::isfinite(value)) return 0;
    // The int maximum rounds up to 2147483648 as a float, so >= catches each value whose cast
    // would overflow. Below that the cast cuts toward zero: 149.9 becomes 149. NaN and infinities
    // have already become 0.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

/// Shared by every upgrade button: false while a video bought from one of them is pending.
struct VideoLock {
    bool interactable = true;
    // The button waiting for its video. An empty reference while the lock is held tells OnEnable
    // that this button is gone.
    Engine::Ref<UpgradeButton> requester;
};

VideoLock& Lock() {
    static VideoLock lock;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&lock, nullptr, [] { lock = VideoLock{}; }));
    }
    return lock;
}
}  // namespace

Upgrade& Upgrades::GetUpgrade(const std::string& id) {
    auto& cache = CachedUpgrades();
    auto it = cache.find(id);
    // An id seen for the first time gets 1 as its initial level. The map holds pointers, so a
    // returned reference survives later insertions, but not a runtime reset.
    if (it == cache.end()) it = cache.emplace(id, std::make_unique<Upgrade>(id, 1)).first;
    return *it->second;
}

int Upgrades::GetLevel(const std::string& id) { return GetUpgrade(id).Level(); }

void Upgrades::AddLevel(const std::string& id, int value) {
    Upgrade& upgrade = GetUpgrade(id);
    upgrade.SetLevel(Currency::SaturatingAdd(upgrade.Level(), value));
}

void Upgrades::SetLevel(const std::string& id, int value) { GetUpgrade(id).SetLevel(value); }

// ---- UpgradeNode ----

int UpgradeNode::ClampedLevel() const {
    // The offset is added before clamping: with MaxLevel 10, level 9 and offset 3 give 10, while
    // level 1 and offset -3 give 1. A MaxLevel of 0 or less turns off both bounds.
    int level = Currency::SaturatingAdd(Level(), LevelOffset);
    if (MaxLevel > 0) level = std::clamp(level, 1, MaxLevel);
    return level;
}

// Uses the stored level without LevelOffset or MaxLevel, unlike Value, which reads its curve at
// the clamped level.
int UpgradeNode::Price() const { return Truncated(priceCurve.Evaluate(static_cast<float>(Level()))); }

std::string UpgradeNode::FormattedPrice() const {
    return priceCurrency ? priceCurrency->GetFormattedString(Price()) : std::to_string(Price());
}

float UpgradeNode::Value() { return valueCurve.Evaluate(static_cast<float>(ClampedLevel())) * ValueMultiplier(); }

float UpgradeNode::ValueMultiplier() {
    if (valueMultiplierRemoteKey.empty()) return 1;
    // A positive multiplier is kept and not asked for again. Until there is one, each call asks
    // again, so values that arrive late are still picked up, and the result is 1 meanwhile.
    if (cachedValueMultiplier <= 0)
        cachedValueMultiplier = Ads::RemoteValues::GetFloat(valueMultiplierRemoteKey, cachedValueMultiplier);
    return cachedValueMultiplier > 0 ? cachedValueMultiplier : 1;
}

// A node without a currency is not affordable, which also lets BuyLevel use priceCurrency without
// a check of its own.
bool UpgradeNode::CanAfford() const { return priceCurrency && priceCurrency->Value() >= Price(); }

std::string UpgradeNode::Name() const {
    std::string key = id;
    // The localisation key is the id in lower case. The unsigned char parameter matters because
    // std::tolower is undefined for negative char values.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return Localization::LocalizationController::GetString(key);
}

bool UpgradeNode::BuyLevel() {
    if (!CanAfford()) return false;
    // Payment comes before the level change because Price depends on the level. If level 3 costs
    // 100 and level 4 costs 150, the reverse order would charge 150 for a purchase checked at 100.
    priceCurrency->Add(-Price());
    Upgrades::AddLevel(id, 1);
    LevelChanged.Invoke();
    return true;
}

void UpgradeNode::BuyLevelForFree() {
    Upgrades::AddLevel(id, 1);
    LevelChanged.Invoke();
}

void UpgradeNode::SetLevel(int level) {
    Upgrades::SetLevel(id, level);
    LevelChanged.Invoke();
}

void UpgradeNode::DebugAdd(int value) {
    // With the level at 0 or below, a change that would not raise it is ignored and no event is
    // raised.
    if (value <= 0 && Level() <= 0) return;
    Upgrades::AddLevel(id, value);
    LevelChanged.Invoke();
}

// ---- UpgradesController ----

UpgradesController* UpgradesController::Instance() {
    static Engine::Ref<UpgradesController> instance;
    return Utils::Singletons::FindOrCreatePersistent<UpgradesController>(instance, []() -> UpgradesController* {
        auto* prefab = Engine::Resources::Load<Engine::GameObject>(TemplatePath);
        Engine::GameObject* object = prefab ? Engine::Instantiate(prefab) : nullptr;
        auto* controller = object ? object->GetComponent<UpgradesController>() : nullptr;
        // A missing prefab and a prefab without the component both end here, and the factory then
        // returns null.
        if (!controller)
            Engine::Debug::LogError(Engine::Format("There is no prefab of {0} at path: {1}", "UpgradesController",
                                                   TemplatePath));
        return controller;
    });
}

// ---- UpgradeButton ----

Engine::Event<UpgradeNode*>& UpgradeButton::BoughtByVideo() {
    // Raised after a video has paid for a level; purchases with currency do not raise it.
    static Engine::Event<UpgradeNode*> event;
    return event;
}

bool UpgradeButton::Interactable() { return Lock().interactable; }

void UpgradeButton::Awake() {
    // Remembered before any purchase effect changes it, as the scale each effect returns to.
    if (animScaleTransform) initScale = animScaleTransform->localScale();
    canvasGroup = GetComponent<Engine::CanvasGroup>();
}

void UpgradeButton::OnEnable() {
    // A video whose button went away can never report back: free the others.
    VideoLock& lock = Lock();
    if (!lock.interactable && !lock.requester) lock.interactable = true;
    if (upgradeNode) {
        // OnDisable unsubscribes through these copies, so it reaches the right objects even if
        // upgradeNode or its currency was replaced in between.
        subscribedNode = upgradeNode;
        upgradeNode->LevelChanged.Add(Engine::Delegate<void()>::Keyed(this, &lock, [this] { Redraw(); }));
        if (upgradeNode->priceCurrency) {
            subscribedCurrency = upgradeNode->priceCurrency;
            subscribedCurrency->Changed.Add(this, &UpgradeButton::OnCurrencyChanged);
            if (upgradePrice) upgradePrice->spriteAsset = subscribedCurrency->spriteAsset;
        }
    }
    Redraw();
}

void UpgradeButton::OnDisable() {
    if (subscribedNode) subscribedNode->LevelChanged.RemoveTarget(this);
    if (subscribedCurrency) subscribedCurrency->Changed.RemoveTarget(this);
    subscribedNode = nullptr;
    subscribedCurrency = nullptr;
}

void UpgradeButton::OnDestroy() {
    // The tweens run on transforms, so they are stopped before the button goes away.
    tutorialHandTween.Kill();
    upgradeTween.Kill();
}

void UpgradeButton::Redraw() {
    UpgradeNode* node = upgradeNode.Get();
    if (!node) return;
    Ads::IRewardedVideos* videos = Ads::RewardedVideos::Current();
    auto setPrice = [this](const std::string& text) {
        if (upgradePrice) upgradePrice->SetText(text);
    };
    auto setLook = [this](const Engine::Color& color, bool interactable, bool video) {
        if (bgImage) bgImage->color = color;
        if (canvasGroup) canvasGroup->interactable = interactable;
        if (adContainer) adContainer->SetActive(video);
    };
    // Currency is preferred over a video. The choice also steers the next click: OnPointerClick
    // reads the active state of adContainer set here to decide between showing a video and taking
    // currency.
    if (node->CanAfford()) {
        setLook(activeColor, true, false);
        setPrice(std::to_string(node->Price()));
    } else if (videos && videos->IsAvailable(node->videoAdType)) {
        setLook(activeColor, true, true);
        setPrice(videos->ReviewMode() ? "video ad" : Localization::LocalizationController::GetString("get"));
    } else {
        setLook(disabledColor, false, false);
        setPrice(std::to_string(node->Price()));
    }

    // Redraw runs on each level change, so the old tween is stopped first; otherwise several would
    // move the same hand. The restart from (0, 0) keeps the swing between 0 and 50, half a second
    // each way, without end.
    tutorialHandTween.Kill();
    if (tutorialHand) {
        if (showTutorial && node->Level() < 2) {
            tutorialHand->SetEnabled(true);
            if (auto* rect = dynamic_cast<Engine::RectTransform*>(tutorialHand->transform())) {
                rect->SetAnchoredPosition(Engine::Vector2(0, 0));
                tutorialHandTween = Engine::Tweens::AnchorPosY(rect, 50, 0.5f);
                tutorialHandTween.SetLoops(-1, Engine::LoopType::Yoyo);
            }
        } else {
            tutorialHand->SetEnabled(false);
        }
    }

    for (auto& object : goodLevelContent)
        if (object) object->SetActive(showLevelHint);
    for (auto& object : lowLevelContent)
        if (object) object->SetActive(false);
    if (showLevelHint && upgradeLevel) upgradeLevel->color = goodLevel;
    if (upgradeName) upgradeName->SetText(node->Name());
    if (upgradeLevel) upgradeLevel->SetText(std::to_string(node->Level()));
}

void UpgradeButton::OnPointerClick(Engine::PointerEventData&) {
    VideoLock& lock = Lock();
    UpgradeNode* node = upgradeNode.Get();
    if (!lock.interactable || !node) return;
    if (adContainer && adContainer->activeSelf()) {
        Ads::IRewardedVideos* videos = Ads::RewardedVideos::Current();
        if (!videos) return;
        // Taken before the request and released by either answer, so no button can start a second
        // purchase while a video is pending.
        lock.interactable = false;
        lock.requester = this;
        // The button or the node may be gone by the time the answer comes, so both are held as
        // references that are tested before use.
        Engine::Ref<UpgradeButton> self = this;
        Engine::Ref<UpgradeNode> bought = node;
        videos->ShowVideoAd(
            node->videoAdType, [] {},
            [self, bought] {
                VideoLock& done = Lock();
                // Released before anything else, so the early return for a missing node cannot
                // leave the buttons locked.
                done.interactable = true;
                done.requester = nullptr;
                if (!bought) return;
                bought->BuyLevelForFree();
                BoughtByVideo().Invoke(bought.Get());
                if (self) self->BoughtEffect();
            },
            [] {
                VideoLock& done = Lock();
                done.interactable = true;
                done.requester = nullptr;
            });
        return;
    }
    // BuyLevel checks the price again, so the look from the last Redraw does not decide whether
    // the purchase goes through.
    if (node->BuyLevel()) BoughtEffect();
}

void UpgradeButton::BoughtEffect() {
    if (auto* sounds = Sounds::SoundsController::Instance()) sounds->Play("Upgrade", 0, 1, Engine::Vector3::Zero());
    if (!animScaleTransform) return;
    // Jumps to the enlarged or reduced scale and eases back to the one from Awake. Since the end
    // point is not read from the current scale, quick repeated purchases do not add up.
    animScaleTransform->SetLocalScale(upgradeScale);
    upgradeTween.Kill();
    upgradeTween = Engine::Tweens::Scale(animScaleTransform.Get(), initScale, animDuration);
}

}  // namespace GameCore::Upgrades
