/*
 * Describes the upgrade classes and the reward type enum to the engine's type registry, pairing
 * text names with C++ types and members. It runs as one function that fills the registry and keeps
 * no state of its own. A member that is left out here is not known to the registry under these
 * classes.
 */
#include "game_framework/upgrades/UpgradeTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game_framework/upgrades/Upgrades.h"

namespace GameCore {

void RegisterUpgradeTypes() {
    using Engine::TypeRegistry;
    using namespace Upgrades;
    using Ads::VideoAdType;
    // The registered name differs from the C++ name VideoAdType, so the text has to be kept when
    // the enum is renamed in code.
    TypeRegistry::Enum<VideoAdType>("AdsConfig.VideoAdEnum", {{"Upgrade1", VideoAdType::Upgrade1},
                                                               {"Upgrade2", VideoAdType::Upgrade2},
                                                               {"Upgrade3", VideoAdType::Upgrade3},
                                                               {"RewardMultiplier", VideoAdType::RewardMultiplier},
                                                               {"RandomCar", VideoAdType::RandomCar},
                                                               {"UltimateRefill", VideoAdType::UltimateRefill},
                                                               {"BuildingHint", VideoAdType::BuildingHint}});
    // cachedValueMultiplier is a registered field as well as a cache: a positive value already in
    // it makes ValueMultiplier skip the remote lookup.
    TypeRegistry::Class<UpgradeNode>("GameCore.Upgrades.UpgradeNode")
        .Base<Engine::ScriptableObject>()
        .Field<&UpgradeNode::id>("id")
        .Field<&UpgradeNode::videoAdType>("videoAdType")
        .Field<&UpgradeNode::priceCurve>("priceCurve")
        .Field<&UpgradeNode::valueCurve>("valueCurve")
        .Field<&UpgradeNode::priceCurrency>("priceCurrency")
        .Field<&UpgradeNode::valueMultiplierRemoteKey>("valueMultiplierRemoteKey")
        .Field<&UpgradeNode::cachedValueMultiplier>("cachedValueMultiplier")
        .Field<&UpgradeNode::MaxLevel>("MaxLevel")
        .Field<&UpgradeNode::LevelOffset>("LevelOffset");
    // The component that UpgradesController::Instance expects on its prefab.
    TypeRegistry::Class<UpgradesController>("GameCore.Upgrades.UpgradesController")
        .Base<Engine::MonoBehaviour>()
        .Field<&UpgradesController::slingshot>("slingshot")
        .Field<&UpgradesController::engine>("engine")
        .Field<&UpgradesController::bonus>("bonus");
    // Covers what is set up on the button. State the button works out while running, such as
    // canvasGroup, initScale, the subscribed references and the tweens, is left out, since Awake,
    // OnEnable and Redraw fill it again.
    TypeRegistry::Class<UpgradeButton>("GameCore.Upgrades.UpgradeButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&UpgradeButton::upgradeNode>("upgradeNode")
        .Field<&UpgradeButton::upgradeName>("upgradeName")
        .Field<&UpgradeButton::upgradePrice>("upgradePrice")
        .Field<&UpgradeButton::upgradeLevel>("upgradeLevel")
        .Field<&UpgradeButton::bgImage>("bgImage")
        .Field<&UpgradeButton::activeColor>("activeColor")
        .Field<&UpgradeButton::disabledColor>("disabledColor")
        .Field<&UpgradeButton::goodLevel>("goodLevel")
        .Field<&UpgradeButton::lowLevel>("lowLevel")
        .Field<&UpgradeButton::showLevelHint>("showLevelHint")
        .Field<&UpgradeButton::lowLevelContent>("lowLevelContent")
        .Field<&UpgradeButton::goodLevelContent>("goodLevelContent")
        .Field<&UpgradeButton::animScaleTransform>("animScaleTransform")
        .Field<&UpgradeButton::upgradeScale>("upgradeScale")
        .Field<&UpgradeButton::animDuration>("animDuration")
        .Field<&UpgradeButton::adContainer>("adContainer")
        .Field<&UpgradeButton::tutorialHand>("tutorialHand")
        .Field<&UpgradeButton::showTutorial>("showTutorial");
}

}  // namespace GameCore
