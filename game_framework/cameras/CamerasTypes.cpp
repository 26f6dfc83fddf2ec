/*
 * Publishes the camera components to the engine's type registry under string names, together with
 * chosen fields and methods. A single function makes all the registrations, one chained expression
 * per type, and keeps no state of its own. What is bound is mainly configuration and a few
 * callable entry points. Working state, such as a pose's current transition or the follow camera's
 * speed ratio, stays unbound because the components rebuild it while they run.
 */
#include "game_framework/cameras/CamerasTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game_framework/cameras/CameraHolder.h"
#include "game_framework/cameras/FollowCamera.h"
#include "game_framework/cameras/GameStateCamera.h"
#include "game_framework/cameras/InterfaceCameras.h"

namespace GameCore {

// The quoted names are separate from the C++ identifiers: renaming a member does not change its
// registered string, and a changed string breaks whoever looks it up by the old one.
void RegisterCameraTypes() {
    using Engine::TypeRegistry;
    using Camera::CameraHolder;
    // AnimateLocalPos, AnimateScale, AnimateRotation and AnimateQuake are bound to the members
    // ending in Text. A lookup by name therefore reaches a different function from a direct C++
    // call such as rig->AnimateLocalPos in the pose controller.
    TypeRegistry::Class<CameraHolder>("GameCore.Camera.CameraHolder")
        .Base<Engine::MonoBehaviour>()
        .Field<&CameraHolder::fieldBoundX>("fieldBoundX")
        .Field<&CameraHolder::MainContainer>("MainContainer")
        .Field<&CameraHolder::ScaleContainer>("ScaleContainer")
        .Field<&CameraHolder::RotatorContainer>("RotatorContainer")
        .Field<&CameraHolder::mainCam>("mainCam")
        .Field<&CameraHolder::preRenderCam>("preRenderCam")
        .Method<&CameraHolder::AnimateLocalPosText>("AnimateLocalPos")
        .Method<&CameraHolder::AnimateLocalPosInSine>("AnimateLocalPosInSine")
        .Method<&CameraHolder::AnimateScaleText>("AnimateScale")
        .Method<&CameraHolder::AnimateRotationText>("AnimateRotation")
        .Method<&CameraHolder::AnimateRotationBeyond360>("AnimateRotationBeyond360")
        .Method<&CameraHolder::AnimateQuakeText>("AnimateQuake");

    using GameCamera::GameStateCameraController;
    using GameCamera::Transition;
    // A plain struct, hence no base. It is the element type of the controller's transitions list
    // registered next.
    TypeRegistry::Class<Transition>("GameCore.GameCamera.Transition")
        .Field<&Transition::from>("from")
        .Field<&Transition::to>("to")
        .Field<&Transition::duration>("duration");
    // Refresh replays the transition chosen at the last announcement, so calling it by name before
    // a match does nothing.
    TypeRegistry::Class<GameStateCameraController>("GameCore.GameCamera.GameStateCameraController")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameStateCameraController::AnimatePosition>("AnimatePosition")
        .Field<&GameStateCameraController::AnimateRotation>("AnimateRotation")
        .Field<&GameStateCameraController::AnimateScale>("AnimateScale")
        .Field<&GameStateCameraController::transitions>("transitions")
        .Field<&GameStateCameraController::tweenEase>("tweenEase")
        .Field<&GameStateCameraController::delay>("delay")
        .Method<&GameStateCameraController::Refresh>("Refresh");
    // The cameras list is not bound, since Awake clears and refills it.
    TypeRegistry::Class<Camera::CameraPerStateGroup>("GameCore.Camera.CameraPerStateGroup")
        .Base<Engine::MonoBehaviour>()
        .Method<&Camera::CameraPerStateGroup::RefreshCameras>("RefreshCameras");
    using Camera::CameraActivator;
    TypeRegistry::Class<CameraActivator>("GameCore.Camera.CameraActivator")
        .Base<Engine::MonoBehaviour>()
        .Field<&CameraActivator::inValidGameStates>("inValidGameStates")
        .Field<&CameraActivator::DisableTimeOffset>("DisableTimeOffset")
        .Field<&CameraActivator::EnableTimeOffset>("EnableTimeOffset");
    using Camera::GamePlayCamera;
    // Both points need the same z: WorldUp subtracts their world positions, and unequal depths
    // would tilt the result along the view.
    TypeRegistry::Class<GamePlayCamera>("GameCore.Camera.GamePlayCamera")
        .Base<Engine::MonoBehaviour>()
        .Field<&GamePlayCamera::zeroScreenPos>("zeroScreenPos")
        .Field<&GamePlayCamera::upScreenPos>("upScreenPos");
    TypeRegistry::Class<Camera::CameraGUI>("GameCore.Camera.CameraGUI")
        .Base<Engine::MonoBehaviour>()
        .Field<&Camera::CameraGUI::_mainCanvas>("_mainCanvas");
    using Camera::CameraRenderSettings;
    // The global_ copies and dirty are left out: they hold scene values just for the span of one
    // render.
    TypeRegistry::Class<CameraRenderSettings>("GameCore.Camera.CameraRenderSettings")
        .Base<Engine::MonoBehaviour>()
        .Field<&CameraRenderSettings::fogEnabled>("fogEnabled")
        .Field<&CameraRenderSettings::fogColor>("fogColor")
        .Field<&CameraRenderSettings::fogStartDistance>("fogStartDistance")
        .Field<&CameraRenderSettings::fogEndDistance>("fogEndDistance")
        .Field<&CameraRenderSettings::ambientLight>("ambientLight");
    using Camera::CameraGameplayBehaviour;
    // A false moveTranformToFollowObj lasts until the next OnLevelReset, which sets it back to
    // true.
    TypeRegistry::Class<CameraGameplayBehaviour>("GameCore.Camera.CameraGameplayBehaviour")
        .Base<Engine::MonoBehaviour>()
        .Field<&CameraGameplayBehaviour::moveTranformToFollowObj>("moveTranformToFollowObj")
        .Field<&CameraGameplayBehaviour::posOffset>("posOffset")
        .Field<&CameraGameplayBehaviour::rotOffset>("rotOffset")
        .Field<&CameraGameplayBehaviour::speed>("speed")
        .Method<&CameraGameplayBehaviour::Activate>("Activate");
}

}  // namespace GameCore
