/*
 * Checks small helpers that mostly turn an input straight into a result: easing curves, vector
 * rounding, number parsing, colour tags, layer changes and transform resets. The later tests need
 * a test world because they build object trees or rely on activation. The event channel test links
 * a channel asset to a listener component, whose active state decides whether a raised value
 * reaches the handlers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/toolbox/EasingFunction.h"
#include "game_framework/toolbox/EventChannels.h"
#include "game_framework/toolbox/Utilities.h"

namespace {

using namespace GameCore::Utils;
using Engine::GameObject;
using Engine::Vector3;
using Ease = EasingFunction::Ease;

// The loop covers the values from 0 up to InOutElastic, so an ease added after that one would not
// be tested here.
TEST(EasingFunctionTest, EveryEaseStartsAtTheStartAndEndsAtTheEnd) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutElastic); ++i) {
        auto ease = static_cast<Ease>(i);
        // The exponential eases are 2^-10 of the change off at their ends, as the equations are.
        bool expo = ease == Ease::InExpo || ease == Ease::OutExpo || ease == Ease::InOutExpo;
        // The change is 6 - 2 = 4, so 2^-10 of it is 4 / 1024, about 0.004.
        float tolerance = expo ? 4.0f / 1024 : 1e-5f;
        EXPECT_NEAR(EasingFunction::Evaluate(ease, 2.0f, 6.0f, 0.0f), 2.0f, tolerance) << "ease " << i;
        EXPECT_NEAR(EasingFunction::Evaluate(ease, 2.0f, 6.0f, 1.0f), 6.0f, tolerance) << "ease " << i;
        EXPECT_TRUE(std::isfinite(EasingFunction::Evaluate(ease, 2.0f, 6.0f, 0.37f))) << "ease " << i;
    }
}

// Running from -4 to 4 puts the halfway value at exactly 0.
TEST(EasingFunctionTest, SymmetricEasesPassTheMidpointHalfway) {
    for (Ease ease : {Ease::Linear, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                      Ease::InOutSine, Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce}) {
        EXPECT_NEAR(EasingFunction::Evaluate(ease, -4.0f, 4.0f, 0.5f), 0.0f, 1e-4f) << static_cast<int>(ease);
    }
    // "In" eases lag behind linear progress early on, "Out" eases run ahead of it.
    EXPECT_LT(EasingFunction::Evaluate(Ease::InCubic, 0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_GT(EasingFunction::Evaluate(Ease::OutCubic, 0.0f, 1.0f, 0.25f), 0.25f);
    // Vectors are eased per component: y runs from 0 to 4 and z from 0 to -6, so halfway they are
    // 2 and -3.
    Vector3 mid = EasingFunction::Evaluate(Ease::InOutSine, Vector3(0, 0, 0), Vector3(2, 4, -6), 0.5f);
    EXPECT_NEAR(mid.y, 2.0f, 1e-5f);
    EXPECT_NEAR(mid.z, -3.0f, 1e-5f);
}

TEST(Vector3UtilsTest, RoundingNormalisingAndChecks) {
    // 0.125 lies midway between 0.12 and 0.13, and the tie goes to the even digit, 0.12.
    EXPECT_EQ(Vector3Utils::Round({0.125f, 2.5f, -1.005f}, 2), Vector3(0.12f, 2.5f, -1.0f));
    // The x of 0.01 is within the tolerance of 0.1 around zero and snaps to 0.
    EXPECT_EQ(Vector3Utils::NormalizeApproximately({0.01f, 1, 0}, 0.1f), Vector3(0, 1, 0));
    EXPECT_TRUE(Vector3Utils::IsNaN({0, std::nanf(""), 0}));
    EXPECT_TRUE(Vector3Utils::Approximately({1, 2, 3}, {1.0000001f, 2, 3}));
    // A quaternion of length zero describes no rotation, so it is as invalid as one holding NaN.
    EXPECT_FALSE(EngineExtensionMethods::IsValid({0, 0, 0, 0}));
    EXPECT_FALSE(EngineExtensionMethods::IsValid({std::nanf(""), 0, 0, 1}));
    EXPECT_TRUE(EngineExtensionMethods::IsValid(Engine::Quaternion::Identity()));
    // Text that is not a number becomes 0 and keeps its place, so the result is as long as the
    // input.
    EXPECT_EQ(EngineExtensionMethods::ParseToInt({"12", "-3", "x7", ""}), (std::vector<int>{12, -3, 0, 0}));
}

class Marker : public Engine::MonoBehaviour {};

TEST(SceneObjectUtilsTest, SetLayerRecursivelySkipsMarkedObjectsButNotTheirChildren) {
    Engine::TestWorld world;
    // The type is registered before the lookup below asks for it.
    Engine::TypeRegistry::Class<Marker>("Tests.Toolbox.Marker").Base<Engine::MonoBehaviour>();
    GameObject* root = GameObject::Create("Root");
    GameObject* skipped = GameObject::Create("Skipped", root->transform());
    skipped->AddComponent<Marker>();
    GameObject* grandChild = GameObject::Create("GrandChild", skipped->transform());

    // Root and GrandChild change to 5. Skipped keeps its default layer 0, yet the walk goes on
    // through it.
    SceneObjectUtils::SetLayerRecursively(root, 5, Engine::TypeRegistry::Get<Marker>());
    EXPECT_EQ(root->layer(), 5);
    EXPECT_EQ(skipped->layer(), 0);
    EXPECT_EQ(grandChild->layer(), 5);
    SceneObjectUtils::SetLayerRecursively(nullptr, 5);  // nothing happens
}

TEST(TransformUtilsTest, ResetSaveAndLoadKeepTheirSpaces) {
    Engine::TestWorld world;
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* child = GameObject::Create("Child", parent->transform());
    child->transform()->SetLocalPosition({1, 2, 3});
    child->transform()->SetLocalScale({2, 2, 2});

    // Saves the local values: position (1, 2, 3) and scale 2.
    auto local = TransformUtils::Save(child->transform(), Space::Self);
    TransformUtils::ResetTransform(child->transform(), Space::World);
    EXPECT_EQ(child->transform()->position(), Vector3::Zero());
    EXPECT_EQ(child->transform()->localScale(), Vector3(2, 2, 2)) << "world reset leaves the scale";
    TransformUtils::Load(child->transform(), local, Space::Self);
    // The parent stands at x = 10, so the restored local x of 1 is 11 in the world.
    EXPECT_EQ(child->transform()->position(), Vector3(11, 2, 3));
    // Unlike the world reset above, the local reset also sets the scale back to one.
    TransformUtils::ResetTransform(child->transform(), Space::Self);
    EXPECT_EQ(child->transform()->localScale(), Vector3::One());
}

TEST(ColorLogTest, WrapsTheMessageInAColourTag) {
    EXPECT_EQ(ColorLog::RedMessage("hot"), "<color=red>hot</color>");
    EXPECT_EQ(ColorLog::BlueMessage("cold"), "<color=blue>cold</color>");
}

TEST(EventChannelTest, ListenersRelayWhileEnabledAndARaiseWithoutListenersDoesNothing) {
    Engine::TestWorld world;
    auto* channel = Engine::ScriptableObject::CreateInstance<GameCore::Events::Channels::IntEventChannelSO>();
    channel->RaiseEvent(1);

    GameObject* object = GameObject::Create("Listener");
    // The object stays inactive until the channel and handler are set, because the listener
    // connects when it is enabled.
    object->SetActive(false);
    auto* listener = object->AddComponent<GameCore::Events::IntEventListener>();
    listener->_channel = channel;
    std::vector<int> heard;
    listener->OnEventRaised.listeners.Add([&heard](int v) { heard.push_back(v); });
    object->SetActive(true);
    // 7 is raised while the listener is active and is heard; 8 comes after it was switched off and
    // is lost.
    channel->RaiseEvent(7);
    object->SetActive(false);
    channel->RaiseEvent(8);
    EXPECT_EQ(heard, std::vector<int>{7});
}

}  // namespace
