/*
 * Connects the engine's layers and then describes its built-in types to the type registry by name.
 * Those names are what text-based data uses to reach the types: the component, method and enum
 * names in a designer event are looked up here. The core types come first, followed by the groups
 * that other modules register.
 */
#include "engine/EngineTypes.h"

#include "engine/core/internal/ObjectOwner.h"
#include "engine/data/internal/DesignerData.h"
#include "engine/runtime/Runtime.h"

#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/JoystickTypes.h"
#include "engine/math/Gradient.h"
#include "engine/media/MediaTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

void RegisterTypes() {
    // The wiring of the layers: the runtime owns the objects (made on first use, as
    // Runtime::Instance does), designer data reads the scenes and owns the assets.
    ObjectOwner::SetFactory([] { Runtime::Instance(); });
    DesignerData::Install();
    // Keep each base ahead of the types that name it: Object, then Component, then Behaviour, then
    // MonoBehaviour.
    TypeRegistry::Class<Object>("Engine.Object").Abstract();
    // Designer events may switch an object on or off (a panel's open and close buttons).
    TypeRegistry::Class<GameObject>("Engine.GameObject").Base<Object>().Method<&GameObject::SetActive>("SetActive");
    TypeRegistry::Class<Component>("Engine.Component").Base<Object>().Abstract();
    TypeRegistry::Class<Behaviour>("Engine.Behaviour").Base<Component>().Abstract();
    TypeRegistry::Class<MonoBehaviour>("Engine.MonoBehaviour").Base<Behaviour>().Abstract();
    TypeRegistry::Class<Transform>("Engine.Transform").Base<Component>();
    TypeRegistry::Class<TextAsset>("Engine.TextAsset").Base<Object>();
    TypeRegistry::Class<ScriptableObject>("Engine.ScriptableObject").Base<Object>().Abstract();
    // The text is matched to the value, so "Fixed" stands for GradientMode::Fixed. Renaming an
    // entry breaks data that uses the old text.
    TypeRegistry::Enum<GradientMode>("Engine.GradientMode",
                                     {{"Blend", GradientMode::Blend}, {"Fixed", GradientMode::Fixed}});
    TypeRegistry::Class<GradientColorKey>("Engine.GradientColorKey")
        .Field<&GradientColorKey::color>("color")
        .Field<&GradientColorKey::time>("time");
    TypeRegistry::Class<GradientAlphaKey>("Engine.GradientAlphaKey")
        .Field<&GradientAlphaKey::alpha>("alpha")
        .Field<&GradientAlphaKey::time>("time");
    // Registered after the enum and both key types that its fields are made of.
    TypeRegistry::Class<Gradient>("Engine.Gradient")
        .Field<&Gradient::colorKeys>("colorKeys")
        .Field<&Gradient::alphaKeys>("alphaKeys")
        .Field<&Gradient::mode>("mode");
    // These groups follow the core types, so Object and Component are already registered when they
    // run.
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterTweenTypes();
    RegisterMediaTypes();
    RegisterJoystickTypes();
}

}  // namespace Engine
