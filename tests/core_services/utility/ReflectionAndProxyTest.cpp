/*
 * Covers looking up and creating types by name, listing implementations, a counter made of text,
 * and the scene objects that receive messages from native code. Types are compared by the address
 * of their registry entry, so a match means the very same entry. The proxy tests create an object
 * by type and name, ask for it again, remove it and step the world so that the removal takes
 * effect. The last test sends a message by object and method name and follows it to the proxy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_services/logging/LoggerTypes.h"
#include "core_services/utility/NativeProxyUtility.h"
#include "core_services/utility/ReflectionUtility.h"
#include "core_services/utility/SimpleGuid.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/testing/TestWorld.h"
#include "platform/testing/PlatformHarness.h"
#include "TestTypes.h"

using Pelmark::Utility::ReflectionUtility;

namespace CoreTests {

// Remembers whether its object was already active when Awake ran, which shows the order of filling
// and waking a proxy.
class ProxyReceiver : public Engine::MonoBehaviour {
public:
    void Awake() override { awakeActive = gameObject()->activeInHierarchy(); }
    bool awakeActive = false;
};
class ProxyHelper : public Engine::MonoBehaviour {};
/// A proxy that keeps the native messages it got.
class NativeListener : public Engine::MonoBehaviour {
public:
    void OnMessage(std::string text) { received.push_back(std::move(text)); }
    std::vector<std::string> received;
};

namespace {

TEST(ReflectionUtility, FindsTypesByFullFormerAndAssemblyQualifiedNames) {
    const auto* scalars = Engine::TypeRegistry::Get<Scalars>();
    // The old name goes into a separate mapping: the exact lookup still misses it, and only the
    // lookup that includes former names follows it.
    ReflectionUtility::AddFormerTypeName("Old.Namespace.Scalars", "CoreTests.Scalars");
    EXPECT_EQ(ReflectionUtility::GetType("CoreTests.Scalars"), scalars);
    EXPECT_EQ(ReflectionUtility::GetType("Old.Namespace.Scalars"), nullptr);  // exact names only
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames("Old.Namespace.Scalars"), scalars);
    // The assembly name, version, culture and key token have to be cut off before the lookup,
    // since the type is registered as CoreTests.Scalars alone.
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames(
                  "CoreTests.Scalars, Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"),
              scalars);
    EXPECT_EQ(ReflectionUtility::GetTypeIncludingFormerNames(""), nullptr);
    // Keeps the type and its assembly name and drops what follows, so "A.B, Lib" is left and not
    // just "A.B".
    EXPECT_EQ(ReflectionUtility::StripAssemblyFullyQualifiedTypeName("A.B, Lib, Version=2.1.0.3, Culture=neutral"),
              "A.B, Lib");
}

TEST(ReflectionUtility, ListsImplementationsAndCreatesByName) {
    const auto* contract = Engine::TypeRegistry::Get<Pelmark::FilteredLogger::ILoggerOutput>();
    std::vector<std::string> names;
    for (const auto* t : ReflectionUtility::GetInheritingTypes(contract)) names.push_back(t->fullName);
    // Looks for two known outputs instead of comparing the whole list, so a newly registered
    // implementation doesn't break the test.
    EXPECT_NE(std::find(names.begin(), names.end(), "Pelmark.FilteredLogger.Output.EngineConsoleOutput"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Pelmark.FilteredLogger.Output.ConsoleOutput"), names.end());

    const auto* node = Engine::TypeRegistry::Get<Pelmark::Config::ConfigNode>();
    const auto inheriting = ReflectionUtility::GetInheritingTypes(node);
    EXPECT_EQ(std::count(inheriting.begin(), inheriting.end(), node), 0);  // abstract and the base itself
    EXPECT_TRUE(ReflectionUtility::InheritsOrImplements(Engine::TypeRegistry::Get<TestNode>(), node));

    // The instance is made from the derived type's entry but handled as its base, and the base
    // field must still hold its initial 7.
    auto made = ReflectionUtility::CreateInstanceAs<BaseRecord>(ReflectionUtility::GetType("CoreTests.Scalars"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->baseValue, 7);
    EXPECT_EQ(ReflectionUtility::CreateInstance("No.Such.Type"), nullptr);
}

TEST(ReflectionUtility, DefaultValuesAreNoneForClassesAndAFreshValueForRecords) {
    EXPECT_EQ(ReflectionUtility::GetDefaultValue(nullptr), nullptr);
    EXPECT_EQ(ReflectionUtility::GetDefaultValue(Engine::TypeRegistry::Get<Pelmark::Config::ConfigNode>()), nullptr);
    EXPECT_EQ(ReflectionUtility::GetDefaultValue(Engine::TypeRegistry::Get<Pelmark::FilteredLogger::ILoggerOutput>()),
              nullptr);

    auto first = ReflectionUtility::GetDefaultValue(Engine::TypeRegistry::Get<Inner>());
    auto second = ReflectionUtility::GetDefaultValue(Engine::TypeRegistry::Get<Inner>());
    ASSERT_NE(first, nullptr);
    // Both values are still held here, so different addresses prove two separate objects.
    EXPECT_NE(first, second) << "each call makes its own value";
    EXPECT_EQ(static_cast<Inner*>(first.get())->x, 1);

    auto mood = ReflectionUtility::GetDefaultValue(Engine::TypeRegistry::Get<Mood>());
    ASSERT_NE(mood, nullptr);
    // The default of this type is stored as a 64-bit integer, so it has to be read through that
    // type.
    EXPECT_EQ(*static_cast<int64_t*>(mood.get()), 0);
}

TEST(SimpleGuid, CountsOverItsAlphabet) {
    using Pelmark::Utility::SimpleGuid;
    EXPECT_EQ(SimpleGuid::First(3), "000");
    // z is the last digit: it wraps to 0 and carries one to the left, so "0z" becomes "10".
    EXPECT_EQ(SimpleGuid::Next("0z"), "10");
    // The capital letters follow the digits, so the step after 9 is A and nothing is carried.
    EXPECT_EQ(SimpleGuid::Next("09"), "0A");
    EXPECT_EQ(SimpleGuid::NewGuid(12).size(), 12u);
}

TEST(NativeProxyUtility, OneNamedPersistentObjectPerTypeAndName) {
    Engine::TestWorld world;
    int created = 0;
    std::size_t componentCount = 0;
    // Asks for the receiver plus one helper component. The callback gets the proxy and all of its
    // components while the object is still inactive, so it can set fields before Awake reads them.
    auto* first = Pelmark::Native::NativeProxyUtility::GetOrAddNativeProxy<ProxyReceiver>(
        "core_default_pp_tos_view", {&Engine::TypeRegistry::Ensure<ProxyHelper>()},
        [&](Engine::Component* proxy, const std::vector<Engine::Component*>& all) {
            ++created;
            componentCount = all.size();
            EXPECT_FALSE(proxy->gameObject()->activeSelf());  // filled before it wakes
        });
    ASSERT_NE(first, nullptr);
    // With the inactive check in the callback, this shows that Awake ran after the callback, once
    // the object had been activated.
    EXPECT_TRUE(first->awakeActive);
    EXPECT_EQ(first->gameObject()->name(), "core_default_pp_tos_view");
    EXPECT_EQ(first->transform()->parent()->gameObject()->name(), "NativeProxyParent");
    EXPECT_NE(first->GetComponent<ProxyHelper>(), nullptr);
    EXPECT_EQ(componentCount, 3u);  // transform, receiver, helper

    auto* again = Pelmark::Native::NativeProxyUtility::GetOrAddNativeProxy<ProxyReceiver>("core_default_pp_tos_view");
    EXPECT_EQ(again, first);
    // The second request found the existing proxy, so the setup callback must not have run again.
    EXPECT_EQ(created, 1);

    Pelmark::Native::NativeProxyUtility::RemoveNativeProxy<ProxyReceiver>("core_default_pp_tos_view");
    // Removing a name that was never added has to pass quietly.
    Pelmark::Native::NativeProxyUtility::RemoveNativeProxy<ProxyReceiver>("never_added");
    // Lets the removal take effect, so that the child count below sees the new proxy alone.
    world.Step();
    auto* fresh = Pelmark::Native::NativeProxyUtility::GetOrAddNativeProxy<ProxyReceiver>("core_default_pp_tos_view");
    // Not compared with first: that object is gone, and its address could be used again.
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(Engine::GameObject::Find("NativeProxyParent")->transform()->childCount(), 1);
}

}  // namespace
}  // namespace CoreTests

namespace CoreTests {
namespace {

TEST(NativeProxyUtility, NativeMessagesReachTheProxyByNameAtTheNextFrameBoundary) {
    // The message names its method as text, so the class and OnMessage have to be registered under
    // these names before anything is sent.
    Engine::TypeRegistry::Class<NativeListener>("CoreTests.NativeListener")
        .Base<Engine::MonoBehaviour>()
        .Method<&NativeListener::OnMessage>("OnMessage");
    Platform::PlatformHarness harness;
    auto* proxy = Pelmark::Native::NativeProxyUtility::GetOrAddNativeProxy<NativeListener>("core_CrossPromo_banners");

    // A send only queues the message. It arrives during the next step, so native code never runs
    // proxy code from inside its own call.
    harness.bus().Send("core_CrossPromo_banners", "OnMessage", "shown");
    EXPECT_TRUE(proxy->received.empty()) << "never inside the send";
    harness.Step();
    EXPECT_EQ(proxy->received, std::vector<std::string>{"shown"});

    Pelmark::Native::NativeProxyUtility::RemoveNativeProxy<NativeListener>("core_CrossPromo_banners");
    // This step completes the removal before the late message is sent; the next one tries to
    // deliver it and finds no receiver.
    harness.Step();
    harness.bus().Send("core_CrossPromo_banners", "OnMessage", "late");
    harness.Step();
    EXPECT_EQ(harness.bus().Dropped(), 1) << "the proxy is gone: the message is dropped";
}

}  // namespace
}  // namespace CoreTests
