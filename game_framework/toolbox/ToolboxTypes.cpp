/*
 * Describes the toolbox's enum, components, assets and value types to the engine's type registry
 * under dotted string names. One public function runs a set of file-local helpers, each covering
 * one area. An entry pairs a string with a C++ type or a member pointer and may name a base type.
 * The compiler checks the pointers but not the strings, so renaming a member in C++ leaves its
 * registered name as it was until the string is edited too.
 */
#include "game_framework/toolbox/ToolboxTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/toolbox/EasingFunction.h"
#include "game_framework/toolbox/EventChannels.h"
#include "game_framework/toolbox/MethodInvoker.h"
#include "game_framework/toolbox/Pool.h"
#include "game_framework/toolbox/PoolItems.h"
#include "game_framework/toolbox/Properties.h"
#include "game_framework/toolbox/SceneLoader.h"
#include "game_framework/toolbox/TemplateLoader.h"
#include "game_framework/toolbox/UiUtilities.h"
#include "game_framework/toolbox/Utilities.h"

namespace GameCore {

namespace {

// Pairs each listed easing name with its enumerator. The values come from the enumerators
// themselves, so reordering the enum does not shift a name onto another curve. An enumerator added
// to the enum has no name here until a pair is added by hand, and a pair with a mistyped string
// still compiles.
void RegisterEasing() {
    using Ease = Utils::EasingFunction::Ease;
    Engine::TypeRegistry::Enum<Ease>(
        "GameCore.Utils.EasingFunction.Ease",
        {{"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
         {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},     {"InOutCubic", Ease::InOutCubic},
         {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
         {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},     {"InOutQuint", Ease::InOutQuint},
         {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},       {"InOutSine", Ease::InOutSine},
         {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
         {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},       {"InOutCirc", Ease::InOutCirc},
         {"Linear", Ease::Linear},         {"Spring", Ease::Spring},         {"InBounce", Ease::InBounce},
         {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce}, {"InBack", Ease::InBack},
         {"OutBack", Ease::OutBack},       {"InOutBack", Ease::InOutBack},   {"InElastic", Ease::InElastic},
         {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic}});
}

// Covers the pooled items and the switchable designer values. The pool base comes first and the
// two item kinds refer to it, so they list their own members and leave `_defaultParent` to the
// base entry.
void RegisterPoolsAndProperties() {
    using namespace Utils::Pool;
    using namespace Utils::Properties;
    using Engine::TypeRegistry;
    TypeRegistry::Class<SceneObjectPoolItem>("GameCore.Utils.Pool.SceneObjectPoolItem")
        .Base<Engine::MonoBehaviour>()
        .Field<&SceneObjectPoolItem::_defaultParent>("_defaultParent");
    // Play is virtual, so a call through this member pointer reaches a subclass's override.
    TypeRegistry::Class<ParticlePoolItem>("GameCore.Utils.Pool.ParticlePoolItem")
        .Base<SceneObjectPoolItem>()
        .Field<&ParticlePoolItem::mainParticle>("mainParticle")
        .Field<&ParticlePoolItem::useAudio>("useAudio")
        .Field<&ParticlePoolItem::audioEffect>("audioEffect")
        .Method<&ParticlePoolItem::Play>("Play");
    // `_rectTransform` is left out because it is a cache that rectTransform() fills on first use.
    TypeRegistry::Class<Generic::ImagePoolObject>("GameCore.Utils.Pool.Generic.ImagePoolObject")
        .Base<SceneObjectPoolItem>()
        .Field<&Generic::ImagePoolObject::image>("image");
    // `Enabled` and `property` are declared in the ConditionalProperty template, which has no
    // entry, so each of the five structs lists both itself. A write through the member pointer
    // goes past the test in SetValue: with `Enabled` false, SetValue(5) is dropped, but writing 5
    // to the field is kept.
    TypeRegistry::Class<ConditionalInt>("GameCore.Utils.Properties.ConditionalInt")
        .Field<&ConditionalInt::Enabled>("Enabled")
        .Field<&ConditionalInt::property>("property");
    TypeRegistry::Class<ConditionalGradient>("GameCore.Utils.Properties.ConditionalGradient")
        .Field<&ConditionalGradient::Enabled>("Enabled")
        .Field<&ConditionalGradient::property>("property");
    TypeRegistry::Class<ConditionalFloat>("GameCore.Utils.Properties.ConditionalFloat")
        .Field<&ConditionalFloat::Enabled>("Enabled")
        .Field<&ConditionalFloat::property>("property");
    TypeRegistry::Class<ConditionalAnimationCurve>("GameCore.Utils.Properties.ConditionalAnimationCurve")
        .Field<&ConditionalAnimationCurve::Enabled>("Enabled")
        .Field<&ConditionalAnimationCurve::property>("property");
    TypeRegistry::Class<ConditionalCanvasGroup>("GameCore.Utils.Properties.ConditionalCanvasGroup")
        .Field<&ConditionalCanvasGroup::Enabled>("Enabled")
        .Field<&ConditionalCanvasGroup::property>("property");
}

// Covers the long-lived helpers and the template loaders. Entries with only a base expose no
// members of their own by name.
void RegisterServices() {
    using namespace Utils;
    using Engine::TypeRegistry;
    // The loader's name and pending list are private running state, so there is no field to list.
    TypeRegistry::Class<SceneLoader>("GameCore.Utils.SceneLoader").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<MethodInvoker>("GameCore.Utils.MethodInvoker").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<SceneObjectUpdater>("GameCore.Utils.SceneObjectUpdater").Base<Engine::MonoBehaviour>();
    // The fields are the loader's settings; `LoadedObject`, `IsLoading` and `IsLoaded` are results
    // of a load and are left out. Load is overloaded, so the cast is needed to pick the version
    // without arguments; a bare `&TemplateLoader::Load` would be ambiguous. That version forwards
    // to the virtual Load with empty callbacks, so a call on a LevelUITemplateLoader still runs
    // its override.
    TypeRegistry::Class<TemplateLoader>("GameCore.Utils.TemplateLoader")
        .Base<Engine::MonoBehaviour>()
        .Field<&TemplateLoader::AutoLoad>("AutoLoad")
        .Field<&TemplateLoader::manageIElements>("manageIElements")
        .Field<&TemplateLoader::templatePath>("templatePath")
        .Method<static_cast<void (TemplateLoader::*)()>(&TemplateLoader::Load)>("Load")
        .Method<&TemplateLoader::Unload>("Unload");
    // Adds no settings; the path and switches come from the TemplateLoader entry named as its
    // base.
    TypeRegistry::Class<LevelUITemplateLoader>("GameCore.Utils.LevelUITemplateLoader").Base<TemplateLoader>();
}

// Covers event channels, the event types and the listeners that pair a channel with a response.
// The base channel is registered ahead of the channels that refer to it.
void RegisterChannels() {
    using namespace Events;
    using namespace Events::Channels;
    using Engine::TypeRegistry;
    TypeRegistry::Class<EventChannelBaseSO>("GameCore.Events.Channels.EventChannelBaseSO")
        .Base<Engine::ScriptableObject>()
        .Field<&EventChannelBaseSO::description>("description");
    TypeRegistry::Class<VoidEventChannelSO>("GameCore.Events.Channels.VoidEventChannelSO")
        .Base<EventChannelBaseSO>()
        .Method<&VoidEventChannelSO::RaiseEvent>("RaiseEvent");
    TypeRegistry::Class<IntEventChannelSO>("GameCore.Events.Channels.IntEventChannelSO")
        .Base<EventChannelBaseSO>()
        .Method<&IntEventChannelSO::RaiseEvent>("RaiseEvent");
    TypeRegistry::Class<TransformEventChannelSO>("GameCore.Events.Channels.TransformEventChannelSO")
        .Base<EventChannelBaseSO>();
    // The base here is ScriptableObject, not EventChannelBaseSO, so `description` does not come
    // with this entry, nor with the scene object channel below.
    TypeRegistry::Class<BoolEventChannelSO>("GameCore.Events.Channels.BoolEventChannelSO")
        .Base<Engine::ScriptableObject>()
        .Method<&BoolEventChannelSO::RaiseEvent>("RaiseEvent");
    TypeRegistry::Class<SceneObjectEventChannelSO>("GameCore.Events.Channels.SceneObjectEventChannelSO")
        .Base<Engine::ScriptableObject>();
    TypeRegistry::Class<IntEvent>("GameCore.Events.IntEvent").Field<&IntEvent::calls>("calls");
    TypeRegistry::Class<BoolEvent>("GameCore.Events.BoolEvent").Field<&BoolEvent::calls>("calls");
    // Both listeners expose the same two names, `_channel` and `OnEventRaised`, but each needs its
    // own entry because the member pointers belong to different classes.
    TypeRegistry::Class<VoidEventListener>("GameCore.Events.VoidEventListener")
        .Base<Engine::MonoBehaviour>()
        .Field<&VoidEventListener::_channel>("_channel")
        .Field<&VoidEventListener::OnEventRaised>("OnEventRaised");
    TypeRegistry::Class<IntEventListener>("GameCore.Events.IntEventListener")
        .Base<Engine::MonoBehaviour>()
        .Field<&IntEventListener::_channel>("_channel")
        .Field<&IntEventListener::OnEventRaised>("OnEventRaised");
}

// Covers small scene helpers, input components and the debug settings asset.
void RegisterUtilities() {
    using namespace Utils;
    using Engine::TypeRegistry;
    TypeRegistry::Class<PlatformActivator>("GameCore.Utils.PlatformActivator")
        .Base<Engine::MonoBehaviour>()
        .Field<&PlatformActivator::iOS>("iOS")
        .Field<&PlatformActivator::Android>("Android");
    TypeRegistry::Class<ParentChanger>("GameCore.Utils.ParentChanger")
        .Base<Engine::MonoBehaviour>()
        .Field<&ParentChanger::OnStartTransformParent>("OnStartTransformParent")
        .Field<&ParentChanger::TrackParentPosition>("TrackParentPosition");
    TypeRegistry::Class<AnimatorEventReceiver>("GameCore.Utils.AnimatorEventReceiver")
        .Base<Engine::MonoBehaviour>()
        .Method<&AnimatorEventReceiver::AnimStartEvent>("AnimStartEvent")
        .Method<&AnimatorEventReceiver::AnimEndEvent>("AnimEndEvent");
    // Start already schedules one Resize; the method entry also makes it reachable by name.
    // ScreenScale, its helper, is not listed.
    TypeRegistry::Class<UIScreenFitter>("GameCore.Utils.UIScreenFitter")
        .Base<Engine::MonoBehaviour>()
        .Field<&UIScreenFitter::fitWidth>("fitWidth")
        .Field<&UIScreenFitter::fitHeight>("fitHeight")
        .Method<&UIScreenFitter::Resize>("Resize");
    // Start replaces `eventSystem` with the EventSystem on the same object if there is one, so a
    // value set in that field lasts only where the object has none.
    TypeRegistry::Class<EventSystemController>("GameCore.Utils.EventSystemController")
        .Base<Engine::MonoBehaviour>()
        .Field<&EventSystemController::EventSystemStateChanged>("EventSystemStateChanged")
        .Field<&EventSystemController::eventSystem>("eventSystem")
        .Field<&EventSystemController::inputModule>("inputModule")
        .Field<&EventSystemController::baseInput>("baseInput")
        .Method<&EventSystemController::SetEventSystem>("SetEventSystem");
    // No fields to list: the back event lives in a static inside OnBackClicked, not in the
    // component.
    TypeRegistry::Class<GameControllerInputManager>("GameCore.Utils.GameControllerInputManager")
        .Base<Engine::MonoBehaviour>();
    using GameCoreConfig::DebugConfig;
    // The registered name spells out the GameCoreConfig scope, although the using declaration
    // above shortens the C++ name.
    TypeRegistry::Class<DebugConfig>("GameCore.GameCoreConfig.DebugConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&DebugConfig::DebugPanelTemplate>("DebugPanelTemplate")
        .Field<&DebugConfig::showPhysics>("showPhysics");
}

// Covers the currency asset, the controller that refers to a main and a second currency, and the
// label that shows one. The label has its own `overrideFormat` beside the `textFormat` of the
// currency asset.
void RegisterCurrency() {
    using namespace Currency;
    using Engine::TypeRegistry;
    TypeRegistry::Class<CurrencyNode>("GameCore.Currency.CurrencyNode")
        .Base<Engine::ScriptableObject>()
        .Field<&CurrencyNode::id>("id")
        .Field<&CurrencyNode::spriteAsset>("spriteAsset")
        .Field<&CurrencyNode::spriteIndex>("spriteIndex")
        .Field<&CurrencyNode::icon>("icon")
        .Field<&CurrencyNode::textFormat>("textFormat");
    TypeRegistry::Class<CurrencyController>("GameCore.Currency.CurrencyController")
        .Base<Engine::MonoBehaviour>()
        .Field<&CurrencyController::mainCurrency>("mainCurrency")
        .Field<&CurrencyController::secondCurrency>("secondCurrency");
    TypeRegistry::Class<CurrencyLabel>("GameCore.Currency.CurrencyLabel")
        .Base<Engine::MonoBehaviour>()
        .Field<&CurrencyLabel::currencyNode>("currencyNode")
        .Field<&CurrencyLabel::overrideFormat>("overrideFormat");
}

}  // namespace

// The one entry point, since the helpers above have internal linkage; a new helper takes effect
// only once it is called here.
void RegisterToolboxTypes() {
    RegisterEasing();
    RegisterPoolsAndProperties();
    RegisterServices();
    RegisterChannels();
    RegisterUtilities();
    RegisterCurrency();
}

}  // namespace GameCore
