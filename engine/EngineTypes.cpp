#include "engine/EngineTypes.h"

#include "engine/MonoBehaviour.h"
#include "engine/Resources.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/input/InputTypes.h"
#include "engine/media/MediaTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

void RegisterTypes() {
    TypeRegistry::Class<Object>("Engine.Object").Abstract();
    TypeRegistry::Class<GameObject>("Engine.GameObject").Base<Object>();
    TypeRegistry::Class<Component>("Engine.Component").Base<Object>().Abstract();
    TypeRegistry::Class<Behaviour>("Engine.Behaviour").Base<Component>().Abstract();
    TypeRegistry::Class<MonoBehaviour>("Engine.MonoBehaviour").Base<Behaviour>().Abstract();
    TypeRegistry::Class<Transform>("Engine.Transform").Base<Component>();
    TypeRegistry::Class<TextAsset>("Engine.TextAsset").Base<Object>();
    TypeRegistry::Class<ScriptableObject>("Engine.ScriptableObject").Base<Object>().Abstract();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterTweenTypes();
    RegisterMediaTypes();
    RegisterInputTypes();
}

}  // namespace Engine
