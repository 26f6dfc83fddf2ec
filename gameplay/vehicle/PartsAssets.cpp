/*
 * Serves the part assets to the rest of the game and turns a chosen template into a placed copy.
 * Queries on the collection pass to its main set, which walks its ordered templates and skips
 * empty entries. Placing goes through PartPool::Request, which has the template's factory copy the
 * object into the level and then records the copy with its template. That record is shared static
 * state: it backs the later lookup from copy to template, and an entry leaves it when the copy
 * reports its destruction.
 */
#include "gameplay/vehicle/PartsAssets.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "game_framework/UserData/UserDataValues.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/Part.h"

namespace Scenes::Flarnow::Scripts::Parts {

using GameCore::Utils::UserData::UserDataBool;
using GameCore::Utils::UserData::UserDataManager;

// ---- PartTemplateSO ----

PartTemplateSO::PartTemplateSO() = default;
// Defined here, where PartFactory is a complete type; the unique_ptr member could not delete it
// where the header only forward-declares it.
PartTemplateSO::~PartTemplateSO() = default;

PartFactory& PartTemplateSO::Factory() {
    // The factory keeps the template object it was made with, so assigning templateObject after
    // the first access does not change what it copies.
    if (!factory) factory = std::make_unique<PartFactory>(templateObject.Get());
    return *factory;
}

bool PartTemplateSO::IsUnlocked() const {
    // The key must match the one in Unlock. It is built from the asset's name, so renaming an
    // asset makes it read as locked again.
    return UserDataBool(name() + "_isUnlocked", UserDataManager::Instance(), false).Value();
}

void PartTemplateSO::Unlock() { UserDataBool(name() + "_isUnlocked", UserDataManager::Instance(), false).SetValue(true); }

// ---- PartsSetSO ----

std::vector<PartTypeSO*> PartsSetSO::Types() const {
    std::vector<PartTypeSO*> types;
    for (const auto& entry : templates) {
        if (!entry || !entry->Type()) continue;
        // The linear search keeps the order of first appearance: templates of types A, B, A give
        // A, B.
        if (std::find(types.begin(), types.end(), entry->Type()) == types.end()) types.push_back(entry->Type());
    }
    return types;
}

std::vector<PartTemplateSO*> PartsSetSO::GetPartsByType(const PartTypeSO* type) const {
    std::vector<PartTemplateSO*> found;
    // A null type is compared like any other and returns the templates that have no type.
    for (const auto& entry : templates)
        if (entry && entry->Type() == type) found.push_back(entry.Get());
    return found;
}

PartTemplateSO* PartsSetSO::GetRandomNotUnlockedPart() const {
    std::vector<PartTemplateSO*> locked;
    for (const auto& entry : templates)
        if (entry && !entry->IsUnlocked()) locked.push_back(entry.Get());
    if (locked.empty()) return nullptr;
    // The index relies on Range leaving out its upper bound: three locked templates give 0, 1 or
    // 2. The empty case has to return earlier, as there would be no valid index.
    return locked[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(locked.size())))];
}

// ---- PartsCollectionSO ----

PartsCollectionSO* PartsCollectionSO::Instance() {
    static Engine::Ref<PartsCollectionSO> instance;
    // A failed load leaves the reference empty, so the next call tries again.
    if (!instance) instance = Engine::Resources::Load<PartsCollectionSO>(configPath);
    return instance.Get();
}

std::vector<PartTypeSO*> PartsCollectionSO::Types() const { return mainSet ? mainSet->Types() : std::vector<PartTypeSO*>{}; }

std::vector<PartTemplateSO*> PartsCollectionSO::GetTemplatesByType(const PartTypeSO* type) const {
    return mainSet ? mainSet->GetPartsByType(type) : std::vector<PartTemplateSO*>{};
}

PartTemplateSO* PartsCollectionSO::GetRandomNotUnlockedPart() const {
    return mainSet ? mainSet->GetRandomNotUnlockedPart() : nullptr;
}

// Matching goes by object name, which works because PartFactory::Create gives each copy its
// template object's exact name. If two template objects share a name, the earlier one wins.
// GetLinkForInstance instead goes by identity through the pool.
PartTemplateSO* PartsCollectionSO::GetTemplateForInstance(const PartInstance* instance) const {
    if (!instance || !mainSet) return nullptr;
    for (const auto& entry : mainSet->templates)
        if (entry && entry->TemplateObject() && entry->TemplateObject()->name() == instance->ObjectName()) return entry.Get();
    return nullptr;
}

PartTypeSO* PartsCollectionSO::GetTypeForInstance(const PartInstance* instance) const {
    PartTemplateSO* found = GetTemplateForInstance(instance);
    return found ? found->Type() : nullptr;
}

PartTemplateSO* PartsCollectionSO::GetLinkForInstance(PartInstance* instance) const { return PartPool::GetLink(instance); }

// ---- PartFactory ----

PartInstance* PartFactory::Create() {
    if (!templateObject) return nullptr;
    Engine::GameObject* copy = Engine::Instantiate(templateObject.Get());
    if (!copy) return nullptr;
    auto* instance = copy->GetComponent<PartInstance>();
    // The name is set before AddElement so that code run there already sees it, and again
    // afterwards so that the copy ends up with it in any case.
    copy->SetName(templateObject->name());
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->AddElement(copy);
    copy->SetName(templateObject->name());
    return instance;
}

// ---- PartPool ----

std::vector<PartPool::Entry>& PartPool::inUseParts() {
    static std::vector<Entry> entries = [] {
        std::vector<Entry> list;
        // This is a starting capacity, not a limit on placed parts.
        list.reserve(32);
        return list;
    }();
    return entries;
}

PartInstance* PartPool::Request(PartTemplateSO* partTemplate) {
    if (!partTemplate) return nullptr;
    PartInstance* copy = partTemplate->Factory().Create();
    if (!copy) {
        Engine::Debug::LogError("Part template " + partTemplate->name() + " makes no part instance");
        return nullptr;
    }
    // Ties the entry's life to the copy: when Destroyed fires, UnRegister drops it. The copy is
    // activated only after it is recorded, so code that runs on activation can already use
    // GetLink.
    copy->Destroyed.Add(Engine::Delegate<void(PartInstance*)>(&PartPool::UnRegister));
    inUseParts().push_back({copy, partTemplate});
    copy->gameObject()->SetActive(true);
    return copy;
}

void PartPool::UnRegister(PartInstance* instance) {
    auto& entries = inUseParts();
    // Entries whose instance reference has become empty are swept out as well, and an unknown
    // instance is simply not found.
    std::erase_if(entries, [&](const Entry& e) { return e.instance.Get() == instance || !e.instance; });
}

PartTemplateSO* PartPool::GetLink(PartInstance* instance) {
    for (const Entry& e : inUseParts())
        if (e.instance && e.instance.Get() == instance) return e.partTemplate.Get();
    Engine::Debug::LogError("The part pool holds no such part instance");
    return nullptr;
}

std::vector<PartInstance*> PartPool::GetCurrentParts() {
    std::vector<PartInstance*> parts;
    for (const Entry& e : inUseParts())
        if (e.instance) parts.push_back(e.instance.Get());
    return parts;
}

// Only the records go. The copies stay in the level, and their later UnRegister calls find nothing
// to remove.
void PartPool::Clear() { inUseParts().clear(); }

}  // namespace Scenes::Flarnow::Scripts::Parts
