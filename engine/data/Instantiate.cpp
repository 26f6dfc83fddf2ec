/*
 * Makes copies of live objects: hierarchies go through DesignerData::Clone, while designer assets
 * are copied here field by field through their registered type information.
 */
#include "engine/data/Instantiate.h"

#include "engine/data/internal/DesignerData.h"

namespace Engine {

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    return DesignerData::Clone(original, parent, worldPositionStays);
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    GameObject* copy = DesignerData::Clone(original, parent, false);
    // The pose is set after cloning, so it replaces the one copied from the original.
    if (copy) copy->transform()->SetPositionAndRotation(position, rotation);
    return copy;
}

ScriptableObject* InstantiateAsset(const ScriptableObject* original) {
    if (!original) return nullptr;
    const TypeInfo* type = original->GetType();
    if (!type || !type->createObject) return nullptr;
    auto* copy = dynamic_cast<ScriptableObject*>(type->createObject());
    if (!copy) return nullptr;
    void* dst = type->fromObject(copy);
    void* src = type->fromObject(const_cast<ScriptableObject*>(original));
    // Both addresses climb the base chain in step, so inherited fields are copied too.
    for (const TypeInfo* t = type; t && dst; t = t->base) {
        for (const auto& f : t->fields)
            if (f.type->copy) f.type->copy(f.address(dst), f.address(src));
        dst = t->toBase ? t->toBase(dst) : nullptr;
        src = t->toBase ? t->toBase(src) : nullptr;
    }
    copy->SetName(original->name() + "(Clone)");
    // Adopted last, so OnEnable already sees the copied fields and the new name.
    return ScriptableObject::Adopt(copy);
}

}  // namespace Engine
