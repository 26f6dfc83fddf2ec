/*
 * Builds game objects, attaches their components and turns activity changes into lifecycle
 * callbacks. Create, Wake and SetActive all end in UpdateActiveInHierarchy, which first records
 * the new state of the subtree and then calls ActivateComponent or DeactivateComponent on each
 * component. Attach and SetEnabled use the same pair for a single component, so the flags awoken_
 * and onEnableCalled_ decide everywhere which callbacks are still due. Callbacks may change the
 * hierarchy while they run, which is why state is stored before each call and checked again after
 * it.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/scene/Scene.h"
#include "engine/scene/internal/SceneHost.h"

namespace Engine {

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    ENGINE_MAIN_THREAD();
    auto& runtime = SceneHost::Current();
    auto* object = new GameObject();
    object->SetName(name);
    object->scene_ = parent ? parent->gameObject()->scene() : runtime.Scenes().Active();
    object->isTemplate_ = parent && parent->gameObject()->isTemplate_;
    // A child of a template is dormant too, so it stays inactive whatever its parent's state.
    object->dormant_ = object->isTemplate_;
    runtime.Register(object);
    // Comes before the linking below, which needs transform_ to be set.
    object->Attach(new Transform(), 0);
    if (parent) {
        object->transform_->parent_ = parent;
        parent->children_.push_back(object->transform_);
    } else {
        runtime.Scenes().AddRoot(object, object->scene_);
    }
    // Runs last, so Awake and OnEnable find the object already in its place in the hierarchy.
    object->UpdateActiveInHierarchy(!parent || parent->gameObject()->activeInHierarchy());
    return object;
}

// Neither links the object to a parent or root list nor updates its activity; it runs no callbacks
// until Wake clears the dormant flag.
GameObject* GameObject::CreateDormant(const std::string& name, SceneHandle scene) {
    ENGINE_MAIN_THREAD();
    auto& runtime = SceneHost::Current();
    auto* object = new GameObject();
    object->SetName(name);
    object->scene_ = scene;
    object->dormant_ = true;
    object->isTemplate_ = scene == runtime.Scenes().Templates();
    runtime.Register(object);
    object->Attach(new Transform(), 0);
    return object;
}

GameObject::~GameObject() = default;

void GameObject::Wake() {
    // Clears the flags of the whole subtree before the single activity update. A child still
    // dormant at that point would be passed over and stay inactive.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->dormant_ = false;
        o->isTemplate_ = false;
        for (Transform* child : o->transform_->children()) stack.push_back(child->gameObject());
    }
    Transform* parent = transform_->parent();
    UpdateActiveInHierarchy(!parent || parent->gameObject()->activeInHierarchy());
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool value) {
    ENGINE_MAIN_THREAD();
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    Transform* parent = transform_->parent();
    // Under an inactive parent only activeSelf_ changes; the callbacks wait until the parent
    // becomes active.
    UpdateActiveInHierarchy(!parent || parent->gameObject()->activeInHierarchy());
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    // The whole subtree takes its new state first, so that an Awake or OnEnable
    // already sees its children (and their components) as active; then the
    // callbacks run object by object in hierarchy order.
    std::vector<std::pair<Ref<GameObject>, bool>> changed;
    CollectActivityChanges(parentActive, changed);
    for (auto& [ref, now] : changed) {
        // Callbacks of an earlier object may have destroyed this one; the null checks then skip
        // it.
        GameObject* o = ref.Get();
        // Components may be added by the callbacks: walk by index. A callback may
        // also flip an object again; that change has run its own callbacks.
        for (size_t i = 0; o && o->activeInHierarchy_ == now && i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (!c->IsAlive()) continue;
            if (now) o->ActivateComponent(c);
            else o->DeactivateComponent(c);
        }
        if (o && !now)  // routines stop with their object's activity, not with their component's enabled flag
            for (auto& c : o->components_) SceneHost::Current().StopRoutines(c.get());
    }
}

void GameObject::CollectActivityChanges(bool parentActive, std::vector<std::pair<Ref<GameObject>, bool>>& changed) {
    bool now = !dormant_ && activeSelf_ && parentActive && IsAlive();
    // An unchanged object ends the descent, since its children's input is unchanged too. When a
    // parent is switched on, a child with activeSelf_ false stays false and its subtree is not
    // visited.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    changed.emplace_back(this, now);
    for (Transform* child : transform_->children()) child->gameObject()->CollectActivityChanges(now, changed);
}

void GameObject::ActivateComponent(Component* c) {
    if (!c->awoken_) {
        // Set before the call, so an Awake that toggles its own enabled flag and re-enters here
        // does not run twice.
        c->awoken_ = true;
        Debug::Guard("Awake", [c] { c->Awake(); });
    }
    // Checked after Awake, which may have disabled the component, deactivated the object or
    // destroyed either. onEnableCalled_ keeps OnEnable and OnDisable strictly alternating.
    if (c->enabled_ && !c->onEnableCalled_ && activeInHierarchy_ && c->IsAlive()) {
        c->onEnableCalled_ = true;
        SceneHost::Current().SetCallbacksActive(c, true);
        Debug::Guard("OnEnable", [c] { c->OnEnable(); });
        // Start is only queued here, and asked for again at each later enable until started_ is
        // set.
        if (!c->started_) SceneHost::Current().EnqueueStart(c);
    }
}

void GameObject::DeactivateComponent(Component* c) {
    // A component that never got OnEnable, such as one disabled from the beginning, gets no
    // OnDisable either.
    if (!c->onEnableCalled_) return;
    c->onEnableCalled_ = false;
    SceneHost::Current().SetCallbacksActive(c, false);
    Debug::Guard("OnDisable", [c] { c->OnDisable(); });
}

Component* GameObject::Attach(Component* component, uint32_t callbackMask) {
    ENGINE_MAIN_THREAD();
    Object::ObjectsChanged();
    component->gameObject_ = this;
    component->callbackMask_ = callbackMask;
    // The list takes ownership of the component.
    components_.emplace_back(component);
    if (auto* t = dynamic_cast<Transform*>(component); t && !transform_) transform_ = t;
    // On an active object, Awake and OnEnable run before Attach returns.
    if (activeInHierarchy_) ActivateComponent(component);
    return component;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.createObject || !type.fromObject) return nullptr;
    Object* created = type.createObject();
    auto* component = dynamic_cast<Component*>(created);
    if (!component) {
        delete created;
        return nullptr;
    }
    // An object keeps one transform, so adding another type of transform replaces the present one.
    if (auto* t = dynamic_cast<Transform*>(component)) return ReplaceTransform(std::unique_ptr<Transform>(t));
    return Attach(component, type.callbackMask);
}

Transform* GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement) {
    Transform* old = transform_;
    Transform* fresh = replacement.release();
    fresh->gameObject_ = this;
    fresh->CopyPoseFrom(*old);
    fresh->parent_ = old->parent_;
    fresh->children_ = old->children_;
    if (fresh->parent_)
        for (auto& sibling : fresh->parent_->children_)
            if (sibling == old) sibling = fresh;
    for (Transform* child : fresh->children_) child->parent_ = fresh;
    // The old transform gives up its links before it is destroyed, leaving the fresh one as their
    // only holder.
    old->children_.clear();
    old->parent_ = nullptr;
    for (auto& c : components_)
        if (c.get() == old) {
            // The runtime must drop its record of the old transform before reset deletes it.
            SceneHost::Current().Forget(old);
            old->MarkDead();
            c.reset(fresh);
            break;
        }
    // Switched before activation, so the callbacks already see the new transform.
    transform_ = fresh;
    if (activeInHierarchy_) ActivateComponent(fresh);
    return fresh;
}

GameObject* GameObject::Find(const std::string& nameOrPath) {
    auto& scenes = SceneHost::Current().Scenes();
    size_t slash = nameOrPath.find('/');
    for (auto& scene : scenes.All()) {
        if (scene->handle == scenes.Templates()) continue;
        for (GameObject* root : scene->roots) {
            if (slash != std::string::npos) {
                // For "A/B/C" the root must be named "A", and "B/C" is then looked up below it. A
                // failed lookup moves on to the next root, as several may share a name.
                if (root->name() != nameOrPath.substr(0, slash) || !root->activeInHierarchy()) continue;
                Transform* t = root->transform()->Find(nameOrPath.substr(slash + 1));
                if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
                continue;
            }
            std::vector<GameObject*> stack{root};  // depth-first, hierarchy order
            while (!stack.empty()) {
                GameObject* o = stack.back();
                stack.pop_back();
                // Drops the whole subtree, since nothing below an inactive object is active.
                if (!o->activeInHierarchy()) continue;
                if (o->name() == nameOrPath) return o;
                auto& children = o->transform()->children();
                // Pushed in reverse so that the first child is popped first.
                for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back((*it)->gameObject());
            }
        }
    }
    return nullptr;
}

// ---- Component ------------------------------------------------------------------

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::CompareTag(const std::string& tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

const std::string& Component::ObjectName() const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

void Component::SetEnabled(bool value) {
    ENGINE_MAIN_THREAD();
    if (enabled_ == value) return;
    enabled_ = value;
    // On an inactive object only the flag is stored; ActivateComponent reads it when the object
    // becomes active.
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (value) gameObject_->ActivateComponent(this);
    else gameObject_->DeactivateComponent(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

}  // namespace Engine
