/*
 * Keeps one cached balance object per currency id, each reading and writing the user data store.
 * Node calls resolve their id through that cache, so nodes with equal ids share a balance, while
 * change events belong to the single node that was asked to add. A label listens to its node while
 * enabled and redraws from the stored balance; its count animation only writes text and never
 * touches the balance.
 */
#include "game_framework/toolbox/Currency.h"

#include <limits>

#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "engine/runtime/Runtime.h"
#include "engine/math/Format.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::Currency {

using Utils::UserData::UserDataManager;

// Each id uses two store keys: "gem" gives "currency_gem" for the text and "currency_gem_value"
// for the balance.
Currency::Currency(const std::string& identifier, int initValue)
    : id("currency_" + identifier, UserDataManager::Instance(), ""),
      value("currency_" + identifier + "_value", UserDataManager::Instance(), initValue) {}

namespace {
/// The per-id balances; bound to the current runtime's store, so dropped at a reset.
std::map<std::string, std::unique_ptr<Currency>>& CachedCurrency() {
    static std::map<std::string, std::unique_ptr<Currency>> cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Registered once, on first use. The cache's address is the delegate's key, and clearing
        // destroys each balance object, so the next lookup builds one against the new store.
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&cache, nullptr, [] { cache.clear(); }));
    }
    return cache;
}

}  // namespace

// The reference stays valid until a reset clears the cache, so fetch it again for each operation
// instead of keeping it.
Currency& CurrencyNode::Get(const std::string& id) {
    auto& cache = CachedCurrency();
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, std::make_unique<Currency>(id, InitValue)).first;
    return *it->second;
}

int CurrencyNode::GetValue(const std::string& id) { return Get(id).Value(); }

// Raises no event, so labels keep their old text until something redraws them. Adding 100 to
// 2147483600 stores 2147483647.
void CurrencyNode::Add(const std::string& id, int value) {
    Currency& currency = Get(id);
    currency.SetValue(SaturatingAdd(currency.Value(), value));
}

void CurrencyNode::Add(int value) {
    Add(id, value);
    // Raised after the balance is stored, because listeners such as the label read it back through
    // Value().
    Changed.Invoke(this);
}

std::string CurrencyNode::GetFormattedString(int amount) const {
    return Engine::Format(textFormat, amount, spriteIndex);
}

CurrencyController* CurrencyController::Instance() {
    static Engine::Ref<CurrencyController> instance;
    return Utils::Singletons::FindOrCreatePersistent<CurrencyController>(instance, []() -> CurrencyController* {
        auto* prefab = Engine::Resources::Load<Engine::GameObject>(TemplatePath);
        Engine::GameObject* object = prefab ? Engine::Instantiate(prefab) : nullptr;
        auto* controller = object ? object->GetComponent<CurrencyController>() : nullptr;
        // Reached with null both when the template is missing and when it lacks the component.
        if (!controller)
            Engine::Debug::LogError(Engine::Format("There is no prefab of {0} at path: {1}", "CurrencyController",
                                                   TemplatePath));
        return controller;
    });
}

void CurrencyLabel::Awake() { text = GetComponentInChildren<Engine::Label>(true); }

void CurrencyLabel::OnEnable() {
    if (!currencyNode) return;
    if (text) text->spriteAsset = currencyNode->spriteAsset;
    // Remembers the node actually subscribed to, so OnDisable unsubscribes from it even if
    // currencyNode was reassigned meanwhile.
    subscribed = currencyNode;
    subscribed->Changed.Add(this, &CurrencyLabel::Redraw);
    // Catches up with changes made while the label was disabled.
    Redraw(currencyNode.Get());
}

void CurrencyLabel::OnDisable() {
    if (subscribed) subscribed->Changed.Remove(this, &CurrencyLabel::Redraw);
    subscribed.Reset();
}

// The tween setters capture this label, so they must not outlive it.
void CurrencyLabel::OnDestroy() { sequence.Kill(); }

void CurrencyLabel::Redraw(CurrencyNode* node) {
    if (node) Show(node->Value());
}

std::string CurrencyLabel::GetFormattedCurrency(int value) const {
    if (!overrideFormat.empty()) return Engine::Format(overrideFormat, value);
    return currencyNode ? currencyNode->GetFormattedString(value) : std::to_string(value);
}

void CurrencyLabel::Show(int value) {
    if (text) text->SetText(GetFormattedCurrency(value));
}

void CurrencyLabel::Animate(int from, int to) {
    sequence.Kill();
    // Shared by both lambdas because the tweens run on after this method returns.
    auto current = std::make_shared<int>(from);
    auto get = [current] { return *current; };
    auto set = [this, current](int value) {
        *current = value;
        Show(value);
    };
    sequence = Engine::Tweens::NewSequence();
    sequence.SetTarget(this);
    // Both ends are `from`, so this step acts as a one-second hold before the count.
    sequence.Append(Engine::Tweens::ToInt(get, set, from, 1).From(from));
    sequence.Append(Engine::Tweens::ToInt(get, set, to, 1));
}

}  // namespace GameCore::Currency
