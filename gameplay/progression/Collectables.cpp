/*
 * Turns touched pick-ups into results: a coin raises the run's coin count, while a crate enters a
 * depot shared by the whole process. The derived Collect methods test isCollected first, do their
 * own work and call the base last, since the base sets the flag and hides the object. A level
 * reset clears that flag, but the depot keeps its crates until GiveAllToPlayer hands over their
 * rewards together and stores each crate as given, which keeps it hidden at later inits and
 * resets.
 */
#include "gameplay/progression/Collectables.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "game_framework/GameController.h"
#include "game_framework/sound/Sounds.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/vehicle/LevelBase.h"

namespace {

bool InGameplay() {
    return GameCore::GameController::Instance().CurrentGameState() == GameCore::GameState::GAMEPLAY;
}

void PlaySound(const std::string& sound) {
    if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->Play(sound);
}

}  // namespace

namespace Game::Scripts {

void Collectable::Collect() {
    if (isCollected) return;
    isCollected = true;
    if (parent) parent->SetActive(false);
    if (collect) collect->Play();
}

void Collectable::OnLevelReset() {
    // Listeners run before the flag is cleared and the object shown, so they still see the state
    // the last run left.
    OnReseted.Invoke();
    isCollected = false;
    if (parent) parent->SetActive(true);
}

void LevelCoin::Collect() {
    // The base makes the same check, but too late for the coin: the sound and the count come
    // before it. Outside gameplay the coin is still hidden, yet not counted.
    if (isCollected) return;
    PlaySound(coinCollectSound);
    if (InGameplay()) ++Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics::CollectedCoins;
    Collectable::Collect();
}

void CoinsContainer::OnInit() {
    coins.clear();
    if (!coin) {
        Engine::Debug::LogError("CoinsContainer '" + ObjectName() + "' has no coin template");
        return;
    }
    std::vector<Engine::Transform*> slots(transform()->children().begin(), transform()->children().end());
    std::vector<Elements::ILevelElement*> elements;
    for (Engine::Transform* slot : slots) {
        Engine::GameObject* copy = Engine::Instantiate(coin.Get(), slot);
        copy->transform()->SetLocalPosition(Engine::Vector3::Zero());
        copy->transform()->SetLocalRotation(Engine::Quaternion::Identity());
        copy->transform()->SetLocalScale(Engine::Vector3::One());
        LevelCoin* levelCoin = copy->GetComponentInChildren<LevelCoin>(true);
        // An empty entry is kept for a copy without a LevelCoin, so coins[i] belongs to slots[i];
        // the level runner gets just the coins found.
        coins.emplace_back(levelCoin);
        if (levelCoin) elements.push_back(levelCoin);
    }
    if (LevelBase* level = LevelBase::instance()) level->AddElement(elements);
}

void CoinsContainer::OnDestroy() {
    LevelBase* level = LevelBase::instance();
    if (!level) return;
    std::vector<Elements::ILevelElement*> elements;
    for (auto& c : coins)
        if (c) elements.push_back(c.Get());
    level->RemoveElement(elements);
}

}  // namespace Game::Scripts

namespace Scenes::Flarnow::Scripts::Crates {

using GameCore::Utils::UserData::UserDataBool;
using GameCore::Utils::UserData::UserDataManager;

namespace {

struct DepotState {
    std::vector<Engine::Ref<CollectableCrate>> collectedCrates;
    std::function<void()> openedCallback;
    bool opening = false;
};

DepotState& Depot() {
    static DepotState state;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Registered once, on first use. The reset also clears the opening flag, so an opening cut
        // off by it does not block the next GiveAllToPlayer.
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&state, nullptr, [] { state = DepotState{}; }));
    }
    return state;
}

CratesDepot::Opening& InstalledOpening() {
    static CratesDepot::Opening opening;
    return opening;
}

RewardGiver::Presenter& InstalledPresenter() {
    static RewardGiver::Presenter presenter;
    return presenter;
}

}  // namespace

// ---- CollectableCrate ---------------------------------------------------------

std::string CollectableCrate::GetDataName() const {
    auto* chunk = gameObject()->GetComponentInParent<LevelChunks::LevelChunk>(true);
    if (!chunk) return ObjectName();
    // A crate Box in chunk A of scene S gives Box_A_S. Renaming one of the three loses the stored
    // flag, and crates of equal name in one chunk share it.
    return ObjectName() + "_" + chunk->ObjectName() + "_" + Engine::Scene(gameObject()->scene()).name();
}

UserDataBool& CollectableCrate::GivenValue() {
    if (!isGiven) isGiven.emplace(GetDataName(), UserDataManager::Instance(), false);
    return *isGiven;
}

bool CollectableCrate::IsGiven() { return GivenValue().Value(); }

void CollectableCrate::SetAsGiven() {
    GivenValue().SetValue(true);
    gameObject()->SetActive(false);
}

void CollectableCrate::OnInit() {
    isGiven.reset();
    if (IsGiven()) gameObject()->SetActive(false);
}

void CollectableCrate::OnLevelReset() {
    // A given crate skips the base reset, which would raise OnReseted and show the parent again.
    if (IsGiven()) {
        gameObject()->SetActive(false);
        return;
    }
    Collectable::OnLevelReset();
}

void CollectableCrate::Collect() {
    // Leaving before isCollected is set means a touch outside gameplay does not use up the crate;
    // it can still be collected later.
    if (isCollected || !InGameplay()) return;
    PlaySound(coinCollectSound);
    CratesDepot::Add(this);
    Collectable::Collect();
}

// ---- CratesDepot --------------------------------------------------------------

void CratesDepot::SetOpening(Opening opening) { InstalledOpening() = std::move(opening); }

void CratesDepot::Add(CollectableCrate* crate) {
    if (!crate) return;
    auto& crates = Depot().collectedCrates;
    if (crates.capacity() < 12) crates.reserve(12);
    // The same crate can come again, because a reset clears isCollected while the depot keeps the
    // crate. Without this check its rewards would be handed over twice.
    bool stored = std::any_of(crates.begin(), crates.end(), [&](const auto& c) { return c.Get() == crate; });
    if (!stored) crates.emplace_back(crate);
}

void CratesDepot::Add(const std::vector<CollectableCrate*>& crates) {
    for (CollectableCrate* crate : crates) Add(crate);
}

bool CratesDepot::IsAnyCrate() { return Count() > 0; }

int CratesDepot::Count() {
    auto& crates = Depot().collectedCrates;
    crates.erase(std::remove_if(crates.begin(), crates.end(), [](const auto& c) { return !c; }), crates.end());
    return static_cast<int>(crates.size());
}

void CratesDepot::GiveAllToPlayer(std::function<void()> callback) {
    auto& depot = Depot();
    if (depot.opening) {
        Engine::Debug::LogWarning("CratesDepot: the crates are already being opened");
        return;
    }
    // Stored after the check above, so a refused call leaves the running opening's callback alone;
    // the refused call's own callback is dropped.
    depot.openedCallback = std::move(callback);
    std::vector<Reward> rewards;
    rewards.reserve(16);
    for (auto& crate : depot.collectedCrates)
        if (crate) rewards.insert(rewards.end(), crate->reward.begin(), crate->reward.end());
    auto opened = [] {
        auto& state = Depot();
        state.opening = false;
        for (auto& crate : state.collectedCrates)
            if (crate) crate->SetAsGiven();
        state.collectedCrates.clear();
        // The stored callback is emptied before it runs, and the opening flag is already false, so
        // the callback may itself start another GiveAllToPlayer.
        if (auto done = std::exchange(state.openedCallback, nullptr)) done();
    };
    // Must be set before the call: opened may run at once, and setting the flag afterwards would
    // leave it true with nothing to clear it.
    depot.opening = true;
    if (InstalledOpening()) InstalledOpening()(rewards, opened);
    else opened();
}

// ---- RewardGiver --------------------------------------------------------------

void RewardGiver::SetPresenter(Presenter presenter) { InstalledPresenter() = std::move(presenter); }

void RewardGiver::GiveRandomPart(std::function<void()> completedCallback) {
    auto* collection = Parts::PartsCollectionSO::Instance();
    Parts::PartTemplateSO* part = collection ? collection->GetRandomNotUnlockedPart() : nullptr;
    if (!part || !InstalledPresenter()) {
        if (part) part->Unlock();
        if (completedCallback) completedCallback();
        return;
    }
    // Unlocked before it is presented, so the unlock does not depend on the player confirming.
    part->Unlock();
    Reward reward;
    reward.part = part;
    InstalledPresenter()({reward}, std::move(completedCallback));
}

}  // namespace Scenes::Flarnow::Scripts::Crates
