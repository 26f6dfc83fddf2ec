#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/media/Media.h"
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
        camera->clearFlags = CameraClearFlags::Depth;
        image = GameObject::Create("Preview")->AddComponent<RawImage>();
        image->SetEnabled(false);
        preview = GameObject::Create("Renderer")->AddComponent<RenderToTextureScript>();
        preview->previewCamera = camera;
        preview->previewTexture = {image};
        world.Step();
    }
};

TEST_F(RenderToTextureTest, StartReadiesAClearingCameraThatWaitsSwitchedOff) {
    EXPECT_TRUE(preview->isReady);
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->backgroundColor, Color(1, 1, 1, 0));
    ASSERT_NE(preview->previewRender.Get(), nullptr);
    EXPECT_EQ(preview->previewRender->width, 512);
    EXPECT_EQ(preview->previewRender->depth, 16);
}

TEST_F(RenderToTextureTest, StartingTwiceRendersOnce) {
    preview->StartRender();
    preview->StartRender();
    EXPECT_EQ(camera->renderCount(), 1);
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->texture.Get(), preview->previewRender.Get());
    EXPECT_EQ(camera->targetTexture.Get(), preview->previewRender.Get());
}

TEST_F(RenderToTextureTest, ANewResolutionBetweenStopAndStartMakesANewTexture) {
    preview->StartRender();
    RenderTexture* first = preview->previewRender.Get();
    preview->StopRender();
    EXPECT_FALSE(camera->enabled());
    EXPECT_EQ(camera->targetTexture.Get(), nullptr);
    preview->StartRender(256, 128, 2);
    ASSERT_NE(preview->previewRender.Get(), nullptr);
    EXPECT_NE(preview->previewRender.Get(), first);
    EXPECT_EQ(preview->previewRender->width, 256);
    EXPECT_EQ(preview->previewRender->height, 128);
    EXPECT_EQ(preview->previewRender->antiAliasing, 2);
    EXPECT_EQ(image->texture.Get(), preview->previewRender.Get());
    EXPECT_EQ(camera->renderCount(), 2);
}

TEST_F(RenderToTextureTest, StartStopFollowsEnablingOnceStarted) {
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
    colour->SetColor(Color::White());
    EXPECT_EQ(sparks->startColor, Color(0, 1, 0, 1));
    colour->SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(sparks->startColor, Color(1, 0, 0, 1));
    EXPECT_EQ(colour->Color(), Color(1, 0, 0, 1));
}

TEST(MeshMergerVisualizationTest, RecordsRectanglesAndRemovesItsObjectInTheGame) {
    TestWorld world;
    MeshMergerVisualization::AddChunk(4, 0, 4, 0, 2);
    MeshMergerVisualization::AddItemToChank(Vector4(1, 0, 1, 0), 5);
    EXPECT_EQ(MeshMergerVisualization::chunks.size(), 1u);
    EXPECT_EQ(MeshMergerVisualization::items.size(), 1u);
    EXPECT_EQ(MeshMergerVisualization::maxGroup, 5);
    MeshMergerVisualization::DeleteChunks();
    EXPECT_TRUE(MeshMergerVisualization::chunks.empty());
    Ref<GameObject> go = GameObject::Create("Debug");
    go->AddComponent<MeshMergerVisualization>();
    world.Step();
    EXPECT_FALSE(go);
}

}  // namespace
