#pragma once
// Pick-ups along a level: coins counted into the run statistics, and crates
// remembered once given and gathered for a later opening. The scene's trigger
// wiring calls Collect when the vehicle touches a pick-up; several colliders of
// one vehicle may touch it in the same step, so a pick-up counts once until the
// next restart of the level. Main thread only.
//
// Persisted: a crate's given flag (bool) under crate object name + "_" +
// enclosing chunk object name + "_" + scene name, or the crate object name
// alone outside any chunk.

#include <optional>
#include <string>
#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/media/Media.h"
#include "game_framework/UserData/UserDataValues.h"
#include "game_framework/toolbox/Currency.h"
#include "gameplay/vehicle/LevelElements.h"
#include "gameplay/vehicle/PartsAssets.h"

namespace Game::Scripts {

/// A pick-up: collected once, shown again at every restart of the level.
class Collectable : public Engine::MonoBehaviour, public Elements::ILevelReset {
public:
    /// Raised at every reset.
    Engine::DesignerEvent OnReseted;
    /// The object hidden when collected.
    Engine::Ref<Engine::GameObject> parent;
    /// The effect played on collection.
    Engine::Ref<Engine::ParticleSystem> collect;
    bool isCollected = false;

    /// Once until the next reset: hides `parent` and plays the effect.
    virtual void Collect();
    void OnLevelReset() override;
    void UpdateTime(float) {}
};

/// A coin: counted into LevelStatistics::CollectedCoins during play.
class LevelCoin : public Collectable {
public:
    std::string coinCollectSound = "CoinCollect";
    void Collect() override;
};

/// Places one coin (a copy of `coin`) on each of its children and registers
/// them with the level runner.
class CoinsContainer : public Engine::MonoBehaviour, public Elements::ILevelInit {
public:
    Engine::Ref<Engine::GameObject> coin;
    std::vector<Engine::Ref<LevelCoin>> coins;

    void OnInit() override;
    void OnDestroy() override;
};

}  // namespace Game::Scripts

namespace Scenes::Flarnow::Scripts::Crates {

/// One reward of a crate: a part, or an amount of a currency.
struct Reward {
    Engine::Ref<Scenes::Flarnow::Scripts::Parts::PartTemplateSO> part;
    Engine::Ref<GameCore::Currency::CurrencyNode> currencyNode;
    int currencyAmount = 0;
};

/// A crate lying in a level: collected during play into the crates depot,
/// hidden for good once given.
class CollectableCrate : public Game::Scripts::Collectable, public Game::Elements::ILevelInit {
public:
    std::vector<Reward> reward;
    std::string coinCollectSound = "CoinCollect";

    /// The key of the given flag (see the top of this file).
    std::string GetDataName() const;
    bool IsGiven();
    /// Stores the given flag and hides the crate.
    void SetAsGiven();

    void OnInit() override;
    void OnLevelReset() override;
    /// During play, once until the next reset: into the depot, then hidden.
    void Collect() override;

private:
    GameCore::Utils::UserData::UserDataBool& GivenValue();
    std::optional<GameCore::Utils::UserData::UserDataBool> isGiven;
};

/// The crates collected in this process, until they are given out together.
class CratesDepot {
public:
    /// Opens a crate with the gathered rewards and calls `done` when it is over.
    /// Installed by the user interface; unset: `done` runs at once.
    using Opening = std::function<void(const std::vector<Reward>& rewards, std::function<void()> done)>;
    static void SetOpening(Opening opening);

    /// Stores a crate once; a crate already stored is not added again.
    static void Add(CollectableCrate* crate);
    static void Add(const std::vector<CollectableCrate*>& crates);
    static bool IsAnyCrate();
    static int Count();
    /// Every stored crate's rewards in one opening; afterwards each crate is
    /// marked given, the store cleared and `callback` called.
    static void GiveAllToPlayer(std::function<void()> callback);
};

/// The new part presented between runs.
class RewardGiver {
public:
    /// Presents `rewards` and calls `confirmed` once the player confirms.
    /// Installed by the user interface; unset: `confirmed` runs at once.
    using Presenter = std::function<void(const std::vector<Reward>& rewards, std::function<void()> confirmed)>;
    static void SetPresenter(Presenter presenter);

    /// Presents a random part not yet unlocked (unlocking it) and calls
    /// `completedCallback` when the player confirms; with every part unlocked,
    /// calls it at once and presents nothing.
    static void GiveRandomPart(std::function<void()> completedCallback);
};

}  // namespace Scenes::Flarnow::Scripts::Crates
