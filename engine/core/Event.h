#pragma once
// Multicast events and the delegates they hold.
//
// A Delegate is a callable with an identity: a target object and an operation.
// Two delegates built from the same target and member function compare equal,
// so a handler can be removed with a freshly built delegate. Lambdas get an
// identity from an explicit key (any pointer the caller owns, usually `this`,
// plus an optional tag) or none at all (then only Clear removes them).
//
// Event::Invoke runs over a snapshot of the handler list: handlers added or
// removed during a raise do not change that raise. Raising is cheap (the list
// is shared copy-on-write); adding and removing copy the list. Main thread only.

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

/// Identity of a delegate: the target object and a key for the operation.
struct DelegateKey {
    const void* target = nullptr;
    unsigned char op[2 * sizeof(void*) + sizeof(void*)] = {};
    bool hasIdentity = false;

    bool operator==(const DelegateKey& other) const {
        return hasIdentity && other.hasIdentity && target == other.target &&
               std::memcmp(op, other.op, sizeof(op)) == 0;
    }

    template <typename Op>
    static DelegateKey Make(const void* target, const Op& op) {
        static_assert(sizeof(Op) <= sizeof(DelegateKey::op), "operation key too large");
        DelegateKey key;
        key.target = target;
        std::memcpy(key.op, &op, sizeof(Op));
        key.hasIdentity = true;
        return key;
    }
};

template <typename Signature>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;

    /// A delegate without identity: it can only be removed by Clear.
    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                                      !std::is_same_v<std::decay_t<F>, Delegate>>>
    Delegate(F&& f) : fn_(std::forward<F>(f)) {}  // NOLINT: implicit on purpose

    /// A delegate bound to a member function; identity is (object, method).
    template <typename T>
    Delegate(T* object, R (T::*method)(Args...))
        : fn_([object, method](Args... a) -> R { return (object->*method)(std::forward<Args>(a)...); }),
          key_(DelegateKey::Make(object, method)) {}

    /// A free function; identity is the function pointer.
    explicit Delegate(R (*function)(Args...)) : fn_(function), key_(DelegateKey::Make(nullptr, function)) {}

    /// A callable with an explicit identity: removal needs the same (owner, tag).
    template <typename F>
    static Delegate Keyed(const void* owner, const void* tag, F&& f) {
        Delegate d(std::forward<F>(f));
        d.key_ = DelegateKey::Make(owner, tag);
        return d;
    }

    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    const DelegateKey& Key() const { return key_; }
    const void* Target() const { return key_.target; }

private:
    std::function<R(Args...)> fn_;
    DelegateKey key_;
};

template <typename... Args>
class Event {
public:
    using Handler = Delegate<void(Args...)>;

    void Add(Handler handler) {
        if (!handler) return;
        auto next = std::make_shared<List>(handlers_ ? *handlers_ : List{});
        next->push_back(std::move(handler));
        handlers_ = std::move(next);
    }
    template <typename T>
    void Add(T* object, void (T::*method)(Args...)) { Add(Handler(object, method)); }

    /// Removes the last registration with the same identity; returns whether one was found.
    bool Remove(const Handler& handler) { return RemoveKey(handler.Key()); }
    template <typename T>
    bool Remove(T* object, void (T::*method)(Args...)) { return Remove(Handler(object, method)); }
    bool RemoveKey(const DelegateKey& key) {
        if (!handlers_ || !key.hasIdentity) return false;
        for (size_t i = handlers_->size(); i-- > 0;) {
            if ((*handlers_)[i].Key() == key) {
                auto next = std::make_shared<List>(*handlers_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                handlers_ = next->empty() ? nullptr : std::move(next);
                return true;
            }
        }
        return false;
    }
    /// Removes every handler whose target is `target`.
    void RemoveTarget(const void* target) {
        if (!handlers_) return;
        auto next = std::make_shared<List>();
        for (auto& h : *handlers_)
            if (!(h.Key().hasIdentity && h.Key().target == target)) next->push_back(h);
        handlers_ = next->empty() ? nullptr : std::move(next);
    }

    Event& operator+=(Handler handler) { Add(std::move(handler)); return *this; }
    Event& operator-=(const Handler& handler) { Remove(handler); return *this; }

    /// Calls every handler of the snapshot taken at entry, in subscription order.
    template <typename... CallArgs>
    void Invoke(CallArgs&&... args) const {
        auto snapshot = handlers_;
        if (!snapshot) return;
        for (const auto& h : *snapshot) h(std::forward<CallArgs>(args)...);
    }
    template <typename... CallArgs>
    void operator()(CallArgs&&... args) const { Invoke(std::forward<CallArgs>(args)...); }

    bool HasHandlers() const { return handlers_ && !handlers_->empty(); }
    size_t Count() const { return handlers_ ? handlers_->size() : 0; }
    void Clear() { handlers_.reset(); }

private:
    using List = std::vector<Handler>;
    std::shared_ptr<const List> handlers_;
};

/// A single-cast callable slot that may be empty (the system's "action" fields).
template <typename... Args>
using Action = std::function<void(Args...)>;

}  // namespace Engine
