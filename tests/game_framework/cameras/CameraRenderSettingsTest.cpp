/*
 * Checks how cameras and the global render settings affect each other. One component swaps its own
 * fog and ambient light in before its camera renders and puts the scene's values back afterwards,
 * with a `dirty` flag marking a swap not yet undone. A gameplay camera works the other way round
 * and takes its far clip and background colour from the scene's fog. Since the render settings are
 * global, each test sets the scene values before it adds the components.
 */
#include <gtest/gtest.h>

#include "engine/ui/Camera.h"
#include "engine/media/Rendering.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/cameras/InterfaceCameras.h"

namespace {

using namespace Engine;
using GameCore::Camera::CameraRenderSettings;
using GameCore::Camera::GamePlayCamera;

class CameraRenderSettingsTest : public ::testing::Test {
protected:
    TestWorld world;
    Camera* camera = nullptr;
    CameraRenderSettings* settings = nullptr;
    // The scene has fog and a dim ambient light, the component no fog and white light, so a
    // reading shows at once which of the two sets is in force.
    void SetUp() override {
        RenderSettings::SetFog(true);
        RenderSettings::SetFogColor(Color(0, 1, 0, 1));
        RenderSettings::SetFogEndDistance(300);
        RenderSettings::SetAmbientLight(Color(0.1f, 0.1f, 0.1f, 1));
        GameObject* go = GameObject::Create("InterfaceCamera");
        camera = go->AddComponent<Camera>();
        settings = go->AddComponent<CameraRenderSettings>();
        settings->fogEnabled = false;
        settings->ambientLight = Color(1, 1, 1, 1);
    }
};

TEST_F(CameraRenderSettingsTest, ItsOwnValuesHoldWhileTheCameraRendersOnly) {
    // A probe after the settings component sees the camera's values in the pre-render hook.
    struct Probe : Behaviour {
        bool fog = true;
        Color ambient;
        void OnPreRender() override {
            fog = RenderSettings::fog();
            ambient = RenderSettings::ambientLight();
        }
    };
    // The probe is added last because the pre-render hooks are expected to run in the order the
    // components were added; placed earlier, it would still see the scene's values.
    auto* probe = camera->gameObject()->AddComponent<Probe>();
    camera->Render();
    EXPECT_FALSE(probe->fog);
    EXPECT_EQ(probe->ambient, Color(1, 1, 1, 1));
    EXPECT_TRUE(RenderSettings::fog()) << "put back after the render";
    EXPECT_EQ(RenderSettings::ambientLight(), Color(0.1f, 0.1f, 0.1f, 1));
    // The fog distance is checked too, though the test never set it on the component, because the
    // restore must cover the complete set of values.
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 300);
    EXPECT_FALSE(settings->dirty);
}

TEST_F(CameraRenderSettingsTest, ADisabledCameraChangesAndRestoresNothing) {
    camera->SetEnabled(false);
    // The hooks are called by hand, so the component itself has to notice that its camera is
    // disabled.
    settings->OnPreRender();
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_FALSE(settings->dirty);
    // The scene value changes between the two hooks. A restore would bring back 300, so reading 10
    // proves that nothing was written.
    RenderSettings::SetFogEndDistance(10);
    settings->OnPostRender();
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 10);
}

TEST(GamePlayCameraFogTest, WithSceneFogTheFarClipIsTheFogsEnd) {
    TestWorld world;
    RenderSettings::SetFog(true);
    RenderSettings::SetFogEndDistance(120);
    RenderSettings::SetFogColor(Color(0.2f, 0.3f, 0.4f, 1));
    GameObject* go = GameObject::Create("Main");
    auto* camera = go->AddComponent<Camera>();
    // The fog must be set up before this line: the camera is checked straight afterwards, with no
    // frame in between, so the values are taken while the component is being added.
    go->AddComponent<GamePlayCamera>();
    EXPECT_FLOAT_EQ(camera->farClipPlane, 120);
    EXPECT_EQ(camera->backgroundColor, Color(0.2f, 0.3f, 0.4f, 1));

    RenderSettings::SetFog(false);
    GameObject* other = GameObject::Create("Other");
    auto* clear = other->AddComponent<Camera>();
    other->AddComponent<GamePlayCamera>();
    EXPECT_FLOAT_EQ(clear->farClipPlane, 1000) << "without fog the camera keeps its own";
}

}  // namespace
