#pragma once

#include <limits>
// The game's soft currencies. A CurrencyNode is a designer asset naming a
// currency; its balance persists under "currency_" + id + "_value" (100 until
// first changed) and is shared by every node of that id. Adding raises the
// node's Changed event, also for 0. Balances saturate at the int range instead
// of overflowing; they may go negative (callers check affordability).
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiAssets.h"
#include "game_framework/UserData/UserDataValues.h"

namespace GameCore::Currency {

/// a + b, held at the ends of int instead of wrapping (balances and levels).
inline int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

/// The persisted balance of one currency id.
class Currency {
public:
    Currency(const std::string& id, int initValue);
    /// The stored identifier text (never written by the game).
    const std::string& Id() { return id.Value(); }
    int Value() { return value.Value(); }
    void SetValue(int amount) { value.SetValue(amount); }

private:
    Utils::UserData::UserDataString id;
    Utils::UserData::UserDataInt value;
};

class CurrencyNode : public Engine::ScriptableObject {
public:
    static constexpr int InitValue = 100;

    std::string id;
    Engine::Ref<Engine::SpriteAsset> spriteAsset;
    int spriteIndex = 0;
    Engine::Ref<Engine::Object> icon;
    /// {0}: the amount, {1}: the sprite index.
    std::string textFormat = "{0}<sprite={1}>";
    Engine::Event<CurrencyNode*> Changed;

    int Value() const { return GetValue(id); }
    std::string FormattedValue() const { return GetFormattedString(Value()); }
    std::string GetFormattedString(int amount) const;
    /// Adds `value` (negative spends), then raises Changed.
    void Add(int value);

    static int GetValue(const std::string& id);
    /// Adds to the balance of `id` (stored only when it changes).
    static void Add(const std::string& id, int value);
    /// The cached balance object of `id`, made on first use.
    static Currency& Get(const std::string& id);
};

/// Holds the game's two currencies; lives on a persistent object made from
/// the resource template "CurrencyController".
class CurrencyController : public Engine::MonoBehaviour {
public:
    static constexpr const char* TemplatePath = "CurrencyController";
    /// The controller: found in the loaded scenes, else instantiated from the
    /// template and kept across scene loads. Null (logged) without a template.
    static CurrencyController* Instance();

    Engine::Ref<CurrencyNode> mainCurrency;
    Engine::Ref<CurrencyNode> secondCurrency;
};

/// Shows a currency's balance in the rich-text label among its children, and
/// counts it from one value to another on scaled time.
class CurrencyLabel : public Engine::MonoBehaviour {
public:
    Engine::Ref<CurrencyNode> currencyNode;
    /// When not empty, replaces the node's format; {0} is the amount.
    std::string overrideFormat;

    CurrencyNode* GetCurrencyNode() const { return currencyNode.Get(); }
    Engine::Label* Text() const { return text.Get(); }
    void Redraw(CurrencyNode* node);
    std::string GetFormattedCurrency(int value) const;
    /// Shows `from` for one second, then counts to `to` over one second
    /// (the default ease); a new count replaces a running one.
    void Animate(int from, int to);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Show(int value);
    Engine::Ref<Engine::Label> text;
    Engine::Sequence sequence;
    Engine::Ref<CurrencyNode> subscribed;
};

}  // namespace GameCore::Currency
