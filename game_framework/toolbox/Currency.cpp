#include "game_framework/toolbox/Currency.h"

#include <limits>

#include "engine/Debug.h"
#include "engine/Instantiate.h"
#include "engine/Runtime.h"
#include "engine/math/Format.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::Currency {

using Utils::UserData::UserDataManager;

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
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&cache, nullptr, [] { cache.clear(); }));
    }
    return cache;
}

int SaturatingAdd(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
}  // namespace

Currency& CurrencyNode::Get(const std::string& id) {
    auto& cache = CachedCurrency();
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, std::make_unique<Currency>(id, InitValue)).first;
    return *it->second;
}

int CurrencyNode::GetValue(const std::string& id) { return Get(id).Value(); }

void CurrencyNode::Add(const std::string& id, int value) {
    Currency& currency = Get(id);
    currency.SetValue(SaturatingAdd(currency.Value(), value));
}

void CurrencyNode::Add(int value) {
    Add(id, value);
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
        if (!controller)
            Engine::Debug::LogError(Engine::Format("There is no prefab of {0} at path: {1}", "CurrencyController",
                                                   TemplatePath));
        return controller;
    });
}

}  // namespace GameCore::Currency
