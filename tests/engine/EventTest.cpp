/*
 * Exercises event dispatch: handlers run in the order they were added, removal drops one matching
 * registration, and a raise works on the handlers present when it began. Listener writes id * 100
 * + value through a shared vector pointer, so an expected list shows both who was called and in
 * what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"

namespace {

struct Listener {
    std::vector<int>* seen;
    int id;
    void OnValue(int v) { seen->push_back(id * 100 + v); }
    void Other(int v) { seen->push_back(-v); }
};

TEST(Event, InvokesInSubscriptionOrder) {
    std::vector<int> seen;
    Listener a{&seen, 1}, b{&seen, 2};
    Engine::Event<int> event;
    event.Add(&b, &Listener::OnValue);
    event.Add(&a, &Listener::OnValue);
    event.Invoke(5);
    EXPECT_EQ(seen, (std::vector<int>{205, 105}));
}

TEST(Event, RemovalWithFreshlyBuiltHandlerRemovesOneRegistration) {
    std::vector<int> seen;
    Listener a{&seen, 1};
    Engine::Event<int> event;
    event.Add(&a, &Listener::OnValue);
    event.Add(&a, &Listener::OnValue);
    event.Add(&a, &Listener::Other);
    // The delegate matches by target and method, not by identity. Of the two equal registrations
    // one stays, so 101 appears once, ahead of the -1 from Other.
    EXPECT_TRUE(event.Remove(Engine::Delegate<void(int)>(&a, &Listener::OnValue)));
    event.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{101, -1}));
    // Same method on another target does not match.
    Listener b{&seen, 2};
    EXPECT_FALSE(event.Remove(Engine::Delegate<void(int)>(&b, &Listener::OnValue)));
}

TEST(Event, RaiseRunsOverSnapshot) {
    std::vector<int> seen;
    Engine::Event<> event;
    int token = 0;
    auto key = &token;
    event.Add(Engine::Delegate<void()>::Keyed(key, nullptr, [&] {
        seen.push_back(1);
        event.RemoveKey(Engine::DelegateKey::Make(key, static_cast<const void*>(nullptr)));  // remove itself
        event.Add([&] { seen.push_back(3); });                                          // added during the raise
    }));
    event.Add([&] { seen.push_back(2); });
    event.Invoke();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    seen.clear();
    event.Invoke();
    // The keyed handler removed itself in the first raise, so it neither records 1 nor adds a
    // second handler that records 3.
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(Event, ByReferenceArgumentsReachEveryHandler) {
    Engine::Event<int, bool&> veto;
    veto.Add([](int state, bool& prevent) { prevent = state == 3; });
    // Both handlers write the same bool, so this one must keep a true set before it; assigning
    // plain false would undo the veto for state 3.
    veto.Add([](int, bool& prevent) { prevent = prevent || false; });
    bool prevent = false;
    veto.Invoke(3, prevent);
    EXPECT_TRUE(prevent);
    prevent = false;
    veto.Invoke(2, prevent);
    EXPECT_FALSE(prevent);
}

}  // namespace
