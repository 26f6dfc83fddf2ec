#pragma once
// Pools of scene objects that are parked instead of destroyed, a random group
// of such pools, and a plain object pool.
//
// A SceneObjectPool parks its items (inactive, component disabled) under a
// base transform and hands out the last parked one first; when none is free it
// clones its Origin (the first item found at Init). Items go back through the
// return handler the pool installs in them, so an item can park itself with
// ReturnObjectToPool(). Each item has one handler: a later Init replaces it,
// so an item never parks into two pools. Handlers hold the pool weakly: an
// item that outlives its pool returns to nothing. Main thread only.

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Random.h"

namespace GameCore::Utils::Pool {

/// Base of every pooled scene item.
class SceneObjectPoolItem : public Engine::MonoBehaviour {
public:
    using ReturningToPool = Engine::Delegate<void(SceneObjectPoolItem*)>;

    /// The parent to return to (set at Init); null: the current parent.
    Engine::Ref<Engine::Transform> _defaultParent;
    /// Set by the pool: parks the item.
    ReturningToPool OnReturningToPool;

    Engine::Transform* defaultParent() const;
    /// Installs the return handler (replacing any earlier one) and remembers the parent.
    virtual void Init(ReturningToPool onReturned);
    /// Returns to the pool, then goes back under the default parent at the world origin.
    virtual void ReturnObjectToPool();
    /// Returns to the pool; with `resetTransform`, also the re-parenting and reset.
    virtual void ReturnObjectToPool(bool resetTransform);
    /// Called when the pool hands the item out.
    virtual void OnGetFromPool() {}
};

template <typename T>
class SceneObjectPool {
    static_assert(std::is_base_of_v<SceneObjectPoolItem, T>, "pool items derive from SceneObjectPoolItem");

public:
    using ReturnAction = std::function<void(T*)>;

    SceneObjectPool() : state_(std::make_shared<State>()) {}
    SceneObjectPool(Engine::Transform* parent, ReturnAction onReturnToPool = {}) : SceneObjectPool() {
        Init(parent, std::move(onReturnToPool));
    }

    /// Adopts every T on and under `parent` (inactive ones included, hierarchy
    /// order): the first becomes Origin; each is initialised and parked.
    SceneObjectPool& Init(Engine::Transform* parent, ReturnAction onReturnToPool = {}) {
        state_->onReturnToPool = std::move(onReturnToPool);
        state_->baseTransform = parent;
        if (!parent) return *this;
        for (T* item : parent->GetComponentsInChildren<T>(true)) {
            if (!state_->origin) state_->origin = item;
            item->Init(Handler());
            AddItem(item);
        }
        return *this;
    }

    /// The last parked item (a clone of Origin when none is free), activated.
    /// Throws std::logic_error when nothing is parked and there is no live Origin.
    T* GetItem() {
        State& s = *state_;
        while (!s.parked.empty() && !s.parked.back()) s.parked.pop_back();
        if (s.parked.empty()) {
            if (!s.origin) throw std::logic_error("SceneObjectPool: no free item and no origin to clone");
            T* clone = Engine::Instantiate<T>(s.origin.Get(), s.baseTransform.Get());
            clone->gameObject()->SetName(s.origin->gameObject()->name());
            clone->Init(Handler());
            AddItem(clone);
        }
        T* item = s.parked.back().Get();
        s.parked.pop_back();
        item->gameObject()->SetActive(true);
        item->SetEnabled(true);
        s.released.push_back(item);
        item->OnGetFromPool();
        return item;
    }

    /// Parks `item`: out of the handed-out list, disabled, inactive, under the
    /// base transform (world pose kept); then the pool's action. Parking an item
    /// that is already parked changes nothing.
    void AddItem(T* item) {
        if (!item) return;
        State& s = *state_;
        std::erase_if(s.released, [item](const Engine::Ref<T>& r) { return r.Get() == item || !r; });
        if (std::any_of(s.parked.begin(), s.parked.end(), [item](const Engine::Ref<T>& r) { return r.Get() == item; }))
            return;
        item->SetEnabled(false);
        item->gameObject()->SetActive(false);
        item->transform()->SetParent(s.baseTransform.Get(), true);
        s.parked.push_back(item);
        if (s.onReturnToPool) s.onReturnToPool(item);
    }
    /// AddItem for an item of the base kind; throws std::bad_cast when it is not
    /// a T. (A pool of the base kind itself has only the overload above.)
    template <typename U = T>
        requires(!std::is_same_v<U, SceneObjectPoolItem>)
    void AddItem(SceneObjectPoolItem* item) {
        if (!item) return;
        T* typed = dynamic_cast<T*>(item);
        if (!typed) throw std::bad_cast();
        AddItem(typed);
    }

    /// Returns every handed-out item, the first handed out first.
    void Clear() { ClearWith([](T* item) { item->ReturnObjectToPool(); }); }
    void Clear(bool resetTransform) {
        ClearWith([resetTransform](T* item) { item->ReturnObjectToPool(resetTransform); });
    }
    /// Sorts the handed-out list.
    void Sort(const std::function<bool(T*, T*)>& less) {
        std::stable_sort(state_->released.begin(), state_->released.end(),
                         [&less](const Engine::Ref<T>& a, const Engine::Ref<T>& b) { return less(a.Get(), b.Get()); });
    }

    int FreeItems() const { return static_cast<int>(state_->parked.size()); }
    /// The handed-out items, in hand-out order.
    std::vector<T*> ReleasedItems() const { return Live(state_->released); }
    /// Parked items, then handed-out items.
    std::vector<T*> AllItems() const {
        std::vector<T*> all = Live(state_->parked);
        for (T* item : Live(state_->released)) all.push_back(item);
        return all;
    }
    bool IsInited() const { return static_cast<bool>(state_->baseTransform); }
    T* Origin() const { return state_->origin.Get(); }
    void SetOrigin(T* origin) { state_->origin = origin; }
    Engine::Transform* BaseTransform() const { return state_->baseTransform.Get(); }

private:
    struct State {
        std::vector<Engine::Ref<T>> parked;
        Engine::Ref<Engine::Transform> baseTransform;
        std::vector<Engine::Ref<T>> released;
        Engine::Ref<T> origin;
        ReturnAction onReturnToPool;
    };

    SceneObjectPoolItem::ReturningToPool Handler() {
        std::weak_ptr<State> weak = state_;
        return SceneObjectPoolItem::ReturningToPool::Keyed(state_.get(), nullptr, [weak](SceneObjectPoolItem* item) {
            if (auto state = weak.lock()) SceneObjectPool(state).AddItem(item);
        });
    }
    explicit SceneObjectPool(std::shared_ptr<State> state) : state_(std::move(state)) {}

    template <typename Return>
    void ClearWith(Return returnItem) {
        auto& released = state_->released;
        while (!released.empty()) {
            Engine::Ref<T> first = released.front();
            if (!first) {
                released.erase(released.begin());
                continue;
            }
            returnItem(first.Get());
            // An item whose handler no longer reaches this pool must not stall the loop.
            if (!released.empty() && released.front() == first) released.erase(released.begin());
        }
    }
    static std::vector<T*> Live(const std::vector<Engine::Ref<T>>& refs) {
        std::vector<T*> out;
        for (const auto& r : refs)
            if (r) out.push_back(r.Get());
        return out;
    }

    std::shared_ptr<State> state_;
};

/// One pool per child of a parent; items come from a pool picked at random.
template <typename T>
class SceneObjectPoolsGroup {
public:
    SceneObjectPoolsGroup(Engine::Transform* parent, int seed) : randomGenerator(static_cast<uint64_t>(seed)) {
        if (parent)
            for (Engine::Transform* child : parent->children()) pools.emplace_back(child);
        poolsCount = static_cast<int>(pools.size());
    }
    /// A pool picked uniformly; throws std::logic_error for a group without pools.
    SceneObjectPool<T>& GetPool() {
        if (poolsCount == 0) throw std::logic_error("SceneObjectPoolsGroup: the parent has no child pools");
        return pools[static_cast<size_t>(randomGenerator.Range(0, poolsCount))];
    }
    T* GetItem() { return GetPool().GetItem(); }

    std::vector<SceneObjectPool<T>> pools;
    int poolsCount = 0;
    Engine::Rng randomGenerator;
};

/// A pool of plain values: the free list is used first in, first out.
template <typename T>
class ObjectPool {
public:
    void InitPool(const std::vector<T>& items, bool loop = false) {
        _pool = items;
        _takenItems.clear();
        loopOnEmpty = loop;
    }
    /// Adopts the list as the free list.
    void InitPool(std::vector<T>&& items) {
        _pool = std::move(items);
        _takenItems.clear();
    }
    /// The oldest free item. With loopOnEmpty and nothing free, the oldest taken
    /// one is recycled first. Throws std::out_of_range when nothing is free.
    T Pop() {
        if (loopOnEmpty && _pool.empty() && !_takenItems.empty()) Push(T(_takenItems.front()));
        if (_pool.empty()) throw std::out_of_range("ObjectPool: no free item");
        T item = _pool.front();
        _takenItems.push_back(item);
        _pool.erase(_pool.begin());
        return item;
    }
    void Push(const T& item) {
        if (auto it = std::find(_takenItems.begin(), _takenItems.end(), item); it != _takenItems.end())
            _takenItems.erase(it);
        if (std::find(_pool.begin(), _pool.end(), item) == _pool.end()) _pool.push_back(item);
    }
    /// Every taken item, oldest first, back to the end of the free list.
    void Clear() {
        auto taken = std::move(_takenItems);
        _takenItems.clear();
        for (const T& item : taken) Push(item);
    }
    int Capacity() const { return static_cast<int>(_pool.size()); }
    const std::vector<T>& PoolItems() const { return _pool; }

    bool loopOnEmpty = false;

private:
    std::vector<T> _pool;
    std::vector<T> _takenItems;
};

}  // namespace GameCore::Utils::Pool
