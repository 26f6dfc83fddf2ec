/*
 * Checks the rendering helpers by setting up small scenes, advancing frames and reading back the
 * state of cameras, materials, renderers and fog. A recurring pattern is to build an object
 * inactive, fill in its fields and then activate it, because the helpers read their settings and
 * record the old state when they are enabled. Several tests then disable or restore the helper and
 * expect the original values back. Some helpers keep static state, which the tests clear or put
 * back themselves.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/media/Media.h"
#include "engine/media/Rendering.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Material.h"
#include <string>
#include <vector>
#include "engine/testing/TestWorld.h"
#include "engine/ui/Graphic.h"
#include "game_framework/rendering/RenderingHelpers.h"

namespace {

using namespace Engine;
using GameCore::Utils::ColorComponent;
using GameCore::Utils::MeshMergerVisualization;
using GameCore::Utils::RenderToTextureScript;

class RenderToTextureTest : public ::testing::Test {
protected:
    TestWorld world;
    Camera* camera = nullptr;
    RawImage* image = nullptr;
    RenderToTextureScript* preview = nullptr;

    void SetUp() override {
        camera = GameObject::Create("PreviewCamera")->AddComponent<Camera>();
        // Camera flags and image start in states the script has to change, so the later checks
        // cannot pass on values that were there before.
        camera->clearFlags = CameraClearFlags::Depth;
        image = GameObject::Create("Preview")->AddComponent<RawImage>();
        image->SetEnabled(false);
        preview = GameObject::Create("Renderer")->AddComponent<RenderToTextureScript>();
        preview->previewCamera = camera;
        preview->previewTexture = {image};
        // Runs the script's start with camera and image already assigned. Each test therefore
        // begins with a prepared script that is not rendering yet.
        world.Step();
    }
};

TEST_F(RenderToTextureTest, StartReadiesAClearingCameraThatWaitsSwitchedOff) {
    EXPECT_TRUE(preview->isReady);
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
    // White with alpha 0 clears the texture to transparent, so only what the camera draws is
    // visible in the preview.
    EXPECT_EQ(camera->backgroundColor, Color(1, 1, 1, 0));
    ASSERT_NE(preview->previewRender.Get(), nullptr);
    EXPECT_EQ(preview->previewRender->width, 512);
    EXPECT_EQ(preview->previewRender->depth, 16);
}

TEST_F(RenderToTextureTest, StartingTwiceRendersOnce) {
    preview->StartRender();
    // The second call finds rendering already under way and must do nothing. Another render would
    // raise the count to 2.
    preview->StartRender();
    EXPECT_EQ(camera->renderCount(), 1);
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(image->enabled());
    // Camera and image have to share one texture: the camera draws into it and the image displays
    // it.
    EXPECT_EQ(image->texture.Get(), preview->previewRender.Get());
    EXPECT_EQ(camera->targetTexture.Get(), preview->previewRender.Get());
}

TEST_F(RenderToTextureTest, ANewResolutionBetweenStopAndStartMakesANewTexture) {
    preview->StartRender();
    // Kept only to compare addresses later. It is not dereferenced once the new texture has been
    // made.
    RenderTexture* first = preview->previewRender.Get();
    preview->StopRender();
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(camera->targetTexture.Get(), nullptr);
    // The arguments are width, height and antialiasing. The size differs from the one in use, so
    // the existing texture cannot be used again.
    preview->StartRender(256, 128, 2);
    ASSERT_NE(preview->previewRender.Get(), nullptr);
    EXPECT_NE(preview->previewRender.Get(), first);
    EXPECT_EQ(preview->previewRender->width, 256);
    EXPECT_EQ(preview->previewRender->height, 128);
    EXPECT_EQ(preview->previewRender->antiAliasing, 2);
    EXPECT_EQ(image->texture.Get(), preview->previewRender.Get());
    // Each of the two starts renders once, and the stop between them adds nothing.
    EXPECT_EQ(camera->renderCount(), 2);
}

TEST_F(RenderToTextureTest, StartStopFollowsEnablingOnceStarted) {
    // The flag is set after the script has started, so only the enable and disable calls below can
    // start or stop the rendering.
    preview->startStopOnEnable = true;
    preview->SetEnabled(false);
    preview->SetEnabled(true);
    EXPECT_TRUE(preview->isRendering());
    preview->SetEnabled(false);
    EXPECT_FALSE(preview->isRendering());
}

TEST(RenderToTextureWithoutCameraTest, StaysUnready) {
    TestWorld world;
    auto* preview = GameObject::Create("Renderer")->AddComponent<RenderToTextureScript>();
    world.Step();
    // No camera was assigned, so the start request has to be turned down quietly and leave both
    // flags false.
    preview->StartRender();
    EXPECT_FALSE(preview->isReady);
    EXPECT_FALSE(preview->isRendering());
}

TEST(ColorComponentTest, TheSameColourLeavesTheParticlesAlone) {
    TestWorld world;
    auto* sparks = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
    sparks->startColor = Color(0, 1, 0, 1);
    auto* colour = GameObject::Create("Tint")->AddComponent<ColorComponent>();
    colour->particles = {sparks};
    // White is the colour the component already has, so the call changes nothing and the particles
    // keep their green. The red that follows is a real change and reaches them.
    colour->SetColor(Color::White());
    EXPECT_EQ(sparks->startColor, Color(0, 1, 0, 1));
    colour->SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(sparks->startColor, Color(1, 0, 0, 1));
    EXPECT_EQ(colour->Color(), Color(1, 0, 0, 1));
}

TEST(MeshMergerVisualizationTest, RecordsRectanglesAndRemovesItsObjectInTheGame) {
    TestWorld world;
    MeshMergerVisualization::AddChunk(4, 0, 4, 0, 2);
    // The last argument is the group. Group 5 becomes the highest one seen, which is what maxGroup
    // reports.
    MeshMergerVisualization::AddItemToChank(Vector4(1, 0, 1, 0), 5);
    EXPECT_EQ(MeshMergerVisualization::chunks.size(), 1u);
    EXPECT_EQ(MeshMergerVisualization::items.size(), 1u);
    EXPECT_EQ(MeshMergerVisualization::maxGroup, 5);
    // The chunks are static and would otherwise carry over into whatever runs next.
    MeshMergerVisualization::DeleteChunks();
    EXPECT_TRUE(MeshMergerVisualization::chunks.empty());
    // The reference tests false once its object is destroyed, so it can be checked after the step
    // in which the component removes its own object.
    Ref<GameObject> go = GameObject::Create("Debug");
    go->AddComponent<MeshMergerVisualization>();
    world.Step();
    EXPECT_FALSE(go);
}

}  // namespace

namespace {

using namespace Engine;
using GameCore::FogSettingsChanger;
using GameCore::Utils::MaterialBurner;
using GameCore::Utils::MaterialGroup;
using GameCore::Utils::MaterialOffsetModificator;
using GameCore::Utils::MeshRendererSettingsOverride;

// Creates the material in memory without an asset, and each call gives a separate object. Tests
// can therefore tell by pointer whether a renderer still uses the original or a copy.
Material* NewMaterial(const char* name) {
    auto* m = ScriptableObject::CreateInstance<Material>();
    m->SetName(name);
    return m;
}

TEST(MaterialBurnerTest, DrawsEachMaterialOfTheNewSceneOnceThenHidesTheLoadingWindow) {
    TestWorld world;
    world.WriteAsset("Resources/Mats/A.json", R"({"type": "Engine.Material", "name": "A", "fields": {}})");
    world.WriteAsset("Resources/Mats/B.json", R"({"type": "Engine.Material", "name": "B", "fields": {}})");
    world.WriteAsset("Resources/Mats/C.json", R"({"type": "Engine.Material", "name": "C", "fields": {}})");
    world.WriteAsset("Scenes/Props.json", R"({"objects": [
        {"name": "One", "components": [{"type": "Engine.MeshRenderer", "fields": {"sharedMaterials": [{"asset": "Mats/A"}, {"asset": "Mats/B"}]}}]},
        {"name": "Two", "components": [{"type": "Engine.MeshRenderer", "fields": {"sharedMaterials": [{"asset": "Mats/B"}]}},
                                       {"type": "Engine.MeshRenderer", "fields": {"sharedMaterials": [{"asset": "Mats/C"}]}}]}]})");
    int hides = 0;
    // The callback is static and its replacement refers to the local counter, so the old one is
    // kept and put back at the end of the test.
    auto saved = MaterialBurner::HideWindow;
    MaterialBurner::HideWindow = [&hides](ScriptableObject*) { ++hides; };

    GameObject* cameraObject = GameObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    GameObject* burnerObject = GameObject::Create("Burner");
    GameObject* quad = GameObject::Create("Quad", burnerObject->transform());
    auto* quadRenderer = quad->AddComponent<MeshRenderer>();
    // The burner must not wake before its camera, renderer and quad are assigned.
    burnerObject->SetActive(false);
    auto* burner = burnerObject->AddComponent<MaterialBurner>();
    burner->camera = camera;
    burner->renderer = quadRenderer;
    burner->renderQuad = quad->transform();
    burner->loading = NewMaterial("LoadingWindowStandIn");
    burnerObject->SetActive(true);
    // On waking it switches itself off and stays so until a scene is loaded.
    EXPECT_FALSE(burnerObject->activeSelf());

    // Additive loading keeps the camera and the burner alive while the new scene's renderers
    // arrive.
    SceneManager::LoadScene("Props", LoadSceneMode::Additive);
    std::vector<std::string> drawn;
    // Three materials need three drawing frames and then the hide. The limit of six ends the test
    // with a failure instead of an endless loop if the hide does not come.
    for (int frame = 0; frame < 6 && hides == 0; ++frame) {
        world.Step();
        // The quad is sampled after each frame. Checking the counter again leaves out the
        // finishing frame, in which the last material could still be on the quad and be recorded
        // twice.
        if (hides == 0 && quadRenderer->sharedMaterial()) drawn.push_back(quadRenderer->sharedMaterial()->name());
    }
    // The scene lists A, B, B and C across three renderers, so the shared B must be drawn just
    // once.
    EXPECT_EQ(drawn, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(burnerObject->activeSelf());
    // Wherever the quad was while drawing, it has to end up under the burner again.
    EXPECT_EQ(quad->transform()->parent(), burnerObject->transform());
    MaterialBurner::HideWindow = saved;
}

TEST(MaterialOffsetTest, OnlyTheFirstScrollerOfAMaterialMovesItAndHandsOver) {
    TestWorld world;
    Material* water = NewMaterial("Water");
    water->mainTextureOffset = {0.9f, 0};
    auto make = [water](const char* name) {
        GameObject* go = GameObject::Create(name);
        go->SetActive(false);
        auto* scroller = go->AddComponent<MaterialOffsetModificator>();
        scroller->mat = water;
        scroller->speed = {0.6f, 0};
        return scroller;
    };
    MaterialOffsetModificator* first = make("First");
    MaterialOffsetModificator* second = make("Second");
    // The order matters: the first scroller enabled for a material takes it over, and the second
    // has to wait.
    first->gameObject()->SetActive(true);
    second->gameObject()->SetActive(true);
    EXPECT_TRUE(first->canUpdate);
    EXPECT_FALSE(second->canUpdate);
    // Six steps of a sixth are one second, so 0.9 + 0.6 = 1.5 wraps to 0.5. If both scrollers
    // moved the material, the sum would be 2.1 and the result 0.1.
    world.Step(6, 1.0 / 6);
    EXPECT_NEAR(water->mainTextureOffset.x, 0.5f, 1e-4f) << "kept below 1, not 1.5";

    first->gameObject()->SetActive(false);
    EXPECT_NEAR(water->mainTextureOffset.x, 0.9f, 1e-4f) << "the offset from when the first one was enabled";
    EXPECT_TRUE(second->canUpdate);
    // The second scroller continues from the restored 0.9. Half a second adds 0.3, and 1.2 wraps
    // to 0.2.
    world.Step(3, 1.0 / 6);
    EXPECT_NEAR(water->mainTextureOffset.x, 0.2f, 1e-4f);
}

TEST(FogSettingsChangerTest, AppliesItsFogAndPutsTheScenesBack) {
    TestWorld world;
    // The scene's own values are set before the changer is enabled, because those are the ones it
    // has to put back later.
    RenderSettings::SetFog(true);
    RenderSettings::SetFogEndDistance(70);
    GameObject* go = GameObject::Create("Fog");
    go->SetActive(false);
    auto* changer = go->AddComponent<FogSettingsChanger>();
    // Fog off and an end distance of 2 both differ from the scene's values, so applying and
    // restoring are each visible.
    changer->settings = {false, Color(0, 0, 1, 1), 1, 2};
    go->SetActive(true);
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 2);
    go->SetActive(false);
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 70);
}

TEST(MeshRendererSettingsOverrideTest, SetsShadowsOnActiveChildrenAndBatches) {
    TestWorld world;
    GameObject* root = GameObject::Create("Scenery");
    root->SetActive(false);
    auto* rock = GameObject::Create("Rock", root->transform())->AddComponent<MeshRenderer>();
    GameObject* off = GameObject::Create("Off", root->transform());
    auto* hidden = off->AddComponent<MeshRenderer>();
    // This child is switched off itself, so it stays inactive when the root is activated. The rock
    // is inactive only through its parent and counts as active by then.
    off->SetActive(false);
    auto* settings = root->AddComponent<MeshRendererSettingsOverride>();
    settings->ShadowCastingMode = ShadowCastingMode::Off;
    settings->ReceiveShadows = false;
    settings->IsStaticBatchRoot = true;
    root->SetActive(true);
    EXPECT_EQ(rock->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(rock->receiveShadows);
    EXPECT_EQ(hidden->shadowCastingMode, ShadowCastingMode::On) << "inactive children keep theirs";
    EXPECT_TRUE(rock->isPartOfStaticBatch());
}

TEST(MaterialGroupTest, APropertySwitchesOnlyMaterialsThatHaveItToACopy) {
    TestWorld world;
    Material* glass = NewMaterial("Glass");
    glass->SetFloat("_Alpha", 1);
    Material* stone = NewMaterial("Stone");
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    auto* c = GameObject::Create("C")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(glass);
    b->SetSharedMaterial(glass);
    c->SetSharedMaterial(stone);
    // Three renderers use two different materials, so the group keeps two records, with a and b
    // sharing one.
    MaterialGroup group({a, b, c});
    EXPECT_EQ(group.materialsData.size(), 2u);
    group.SetProperty("_Alpha", 0.25f);
    ASSERT_NE(a->sharedMaterial(), glass);
    // There is one copy per source material, not per renderer, so both users of the glass receive
    // the same one.
    EXPECT_EQ(a->sharedMaterial(), b->sharedMaterial());
    EXPECT_FLOAT_EQ(a->sharedMaterial()->GetFloat("_Alpha"), 0.25f);
    // The shared original must keep its value, or other renderers using it would change as well.
    EXPECT_FLOAT_EQ(glass->GetFloat("_Alpha"), 1);
    // The stone has no such property, so its renderer keeps the original and no copy takes its
    // place.
    EXPECT_EQ(c->sharedMaterial(), stone);
    Material* instance = a->sharedMaterial();
    // Restoring puts the originals back but keeps the copy, and the next property change has to
    // assign that same copy again.
    group.RestoreRenderers();
    EXPECT_EQ(a->sharedMaterial(), glass);
    group.SetProperty("_Alpha", 0.5f);
    EXPECT_EQ(a->sharedMaterial(), instance) << "the copy is made once";
}

}  // namespace
