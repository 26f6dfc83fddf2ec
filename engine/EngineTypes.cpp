#include "engine/EngineTypes.h"

#include "engine/MonoBehaviour.h"
#include "engine/Resources.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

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
}

}  // namespace Engine
