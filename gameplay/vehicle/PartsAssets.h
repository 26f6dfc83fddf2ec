#pragma once
// The designer assets that describe the vehicle parts: part types, the
// choosable part templates, the ordered set of templates and the collection
// loaded from "Configs/PartsCollection"; the factory that copies a template
// into the level and the pool of placed copies. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/math/Color.h"
#include "engine/math/Random.h"

namespace Scenes::Flarnow::Scripts::Parts {

class PartInstance;
class PartFactory;

class PartTypeSO : public Engine::ScriptableObject {
public:
    std::string nameLocalizationKey;
    Engine::Ref<Engine::Object> icon;
    Engine::Ref<Engine::Object> connectionPointMat;
    int uiOrder = 0;
    bool isRoot = false;
    Engine::Color color = Engine::Color::White();

    const std::string& DisplayName() const { return nameLocalizationKey; }
    bool IsRoot() const { return isRoot; }
};

class PartTemplateSO : public Engine::ScriptableObject {
public:
    PartTemplateSO();
    ~PartTemplateSO() override;

    Engine::Ref<Engine::GameObject> templateObject;
    Engine::Ref<Engine::Object> icon;
    Engine::Ref<PartTypeSO> type;

    Engine::GameObject* TemplateObject() const { return templateObject.Get(); }
    PartTypeSO* Type() const { return type.Get(); }
    /// Made on first access with the template object, then held.
    PartFactory& Factory();
    const std::string& DisplayName() const { return name(); }
    /// The persisted flag "<asset name>_isUnlocked" (default false).
    bool IsUnlocked() const;
    void Unlock();

private:
    std::unique_ptr<PartFactory> factory;
};

class PartsSetSO : public Engine::ScriptableObject {
public:
    /// Ordered; entries may be empty. The order fixes the type order of the build view.
    std::vector<Engine::Ref<PartTemplateSO>> templates;

    /// The distinct types of the non-empty templates, in order of each type's first template.
    std::vector<PartTypeSO*> Types() const;
    std::vector<PartTemplateSO*> GetPartsByType(const PartTypeSO* type) const;
    /// A non-empty template not yet unlocked, drawn uniformly with the engine's
    /// random numbers (seedable through Engine::Random::InitState), or null.
    PartTemplateSO* GetRandomNotUnlockedPart() const;
};

class PartsCollectionSO : public Engine::ScriptableObject {
public:
    static constexpr const char* fileName = "PartsCollection";
    static constexpr const char* configPath = "Configs/PartsCollection";

    Engine::Ref<PartsSetSO> mainSet;

    /// The collection asset, loaded while none is held; null when missing or mistyped.
    static PartsCollectionSO* Instance();

    std::vector<PartTypeSO*> Types() const;
    std::vector<PartTemplateSO*> GetTemplatesByType(const PartTypeSO* type) const;
    PartTemplateSO* GetRandomNotUnlockedPart() const;
    /// The first template whose template object is named like the instance's object, or null.
    PartTemplateSO* GetTemplateForInstance(const PartInstance* instance) const;
    PartTypeSO* GetTypeForInstance(const PartInstance* instance) const;
    PartTemplateSO* GetLinkForInstance(PartInstance* instance) const;
};

/// Copies a template into the level and registers the copy's level elements.
class PartFactory {
public:
    explicit PartFactory(Engine::GameObject* templateObject) : templateObject(templateObject) {}
    /// The copy's instance component (null when the template has none); its
    /// object is named exactly like the template object and its init hooks ran.
    PartInstance* Create();

private:
    Engine::Ref<Engine::GameObject> templateObject;
};

/// The placed part copies in use and the template of each.
class PartPool {
public:
    /// A new registered copy of the template, active; null when it cannot be made.
    static PartInstance* Request(PartTemplateSO* partTemplate);
    static void UnRegister(PartInstance* instance);
    /// The template of a copy; null (with an error logged) for a copy not in the pool.
    static PartTemplateSO* GetLink(PartInstance* instance);
    static std::vector<PartInstance*> GetCurrentParts();
    static void Clear();

private:
    struct Entry {
        Engine::Ref<PartInstance> instance;
        Engine::Ref<PartTemplateSO> partTemplate;
    };
    static std::vector<Entry>& inUseParts();
};

}  // namespace Scenes::Flarnow::Scripts::Parts
