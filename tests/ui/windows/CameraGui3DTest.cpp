/*
 * Checks how CameraGui3D fills its camera reference when a loaded scene holds one, and what
 * Instance() does when the world has none.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "ui/windows/CameraGui3D.h"

namespace {

using GameCore::Camera::CameraGui3D;

TEST(CameraGui3D, TakesItsCameraFromAnInactiveChildAndIsFoundThroughInstance) {
    Engine::TestWorld world;
    // The scene gives the component no camera, so it must look among its children. Lens is
    // inactive, and a search of active objects alone would miss it.
    world.WriteAsset("Scenes/Gui.json", R"({ "objects": [ { "name": "Gui3D",
        "components": [ { "type": "GameCore.Camera.CameraGui3D" } ],
        "children": [ { "name": "Lens", "active": false, "components": [ { "type": "Engine.Camera" } ] } ] } ] })");
    Engine::SceneManager::LoadScene("Gui");
    world.Step();
    CameraGui3D* gui = CameraGui3D::Instance();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->cameraGui3D);
    EXPECT_EQ(gui->cameraGui3D->gameObject()->name(), "Lens");
}

TEST(CameraGui3D, MissingCameraIsReportedAndGivesNull) {
    Engine::TestWorld world;
    EXPECT_EQ(CameraGui3D::Instance(), nullptr);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "CameraGui3D not found!"));
}

}  // namespace
