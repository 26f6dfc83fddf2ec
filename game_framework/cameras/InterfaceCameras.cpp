/*
 * Implements the interface's cameras around two registered instances, one for gameplay and one for
 * the GUI, which register themselves on waking or enabling and are otherwise searched for on first
 * request. The gameplay camera converts world points to canvas units and runs a timed flight from
 * its frame update. The activator reacts to state changes with delayed switches, while the render
 * settings swap the scene's fog and ambient light around a single camera's render. The canvas and
 * the GUI start-up notice arrive through hooks that may be empty.
 */
#include "game_framework/cameras/InterfaceCameras.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/media/Rendering.h"
#include "engine/ui/Screen.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/EasingFunction.h"
#include "game_framework/toolbox/SceneQuery.h"

namespace GameCore::Camera {

using Engine::Vector2;
using Engine::Vector3;

std::function<Engine::RectTransform*()> GamePlayCamera::MainCanvasRect;
std::function<void()> CameraGUI::CameraInitialized;

namespace {
// A function-local static is built on first use, so it is ready whichever component asks first.
Engine::Ref<GamePlayCamera>& RegisteredGamePlay() {
    static Engine::Ref<GamePlayCamera> instance;
    return instance;
}
Engine::Ref<CameraGUI>& RegisteredGui() {
    static Engine::Ref<CameraGUI> instance;
    return instance;
}
Vector3 EaseInOutSine(const Vector3& a, const Vector3& b, float t) {
    using Ease = Utils::EasingFunction::Ease;
    return Utils::EasingFunction::Evaluate(Ease::InOutSine, a, b, t);
}
}  // namespace

// ---- gameplay camera ------------------------------------------------------------

GamePlayCamera* GamePlayCamera::Instance() {
    // A camera found by search may not have been enabled yet, so Init runs here too; without it
    // thisCamera would be empty and the projections would return their fallbacks.
    if (!RegisteredGamePlay()) {
        if (auto* found = Utils::FindObjectOfType<GamePlayCamera>()) {
            RegisteredGamePlay() = found;
            found->Init();
        }
    }
    return RegisteredGamePlay().Get();
}

void GamePlayCamera::OnEnable() {
    RegisteredGamePlay() = this;
    Init();
}

void GamePlayCamera::OnDestroy() {
    // Checks identity first: when a newer camera has already registered, destroying the old one
    // must not clear the newer entry.
    if (RegisteredGamePlay().Get() == this) RegisteredGamePlay().Reset();
}

// Copies the fog values as they stand at this call; a later fog change reaches the camera at the
// next Init.
void GamePlayCamera::Init() {
    thisCamera = GetComponent<Engine::Camera>();
    // Nothing past the fog's end can be seen: the camera stops drawing there, against the fog's colour.
    if (auto* camera = thisCamera.Get(); camera && Engine::RenderSettings::fog()) {
        camera->farClipPlane = Engine::RenderSettings::fogEndDistance();
        camera->backgroundColor = Engine::RenderSettings::fogColor();
    }
}

Engine::RectTransform* GamePlayCamera::mcRect() {
    if (!_mcRect && MainCanvasRect) _mcRect = MainCanvasRect();
    return _mcRect.Get();
}

// Not normalised: its length is the world distance between the two screen points. Without a camera
// it falls back to the world's up axis.
Vector3 GamePlayCamera::WorldUp() const {
    if (!thisCamera) return Vector3::Up();
    return thisCamera->ScreenToWorldPoint(upScreenPos) - thisCamera->ScreenToWorldPoint(zeroScreenPos);
}

Vector2 GamePlayCamera::ScreenPos(const Engine::Transform* target) {
    return target ? ScreenPos(target->position()) : Vector2();
}

Vector2 GamePlayCamera::ScreenPos(const Vector3& worldPoint) {
    Engine::RectTransform* canvas = mcRect();
    if (!canvas || !thisCamera) return {};
    Vector3 screen = thisCamera->WorldToScreenPoint(worldPoint);
    // Moves the origin from the canvas corner to its centre. On a 1280x720 screen with a 1920x1080
    // canvas, pixel (1280, 360) becomes (1920, 540) and then (960, 0), the middle of the right
    // edge.
    return TransformScreenPos(screen.x, screen.y) - canvas->sizeDelta() * 0.5f;
}

Vector2 GamePlayCamera::TransformScreenPos(float x, float y) {
    Engine::RectTransform* canvas = mcRect();
    // A screen size of zero would make the divisions below meaningless.
    if (!canvas || Engine::Screen::width() <= 0 || Engine::Screen::height() <= 0) return {};
    Engine::Rect rect = canvas->rect();
    return {x / static_cast<float>(Engine::Screen::width()) * rect.width,
            y / static_cast<float>(Engine::Screen::height()) * rect.height};
}

Vector3 GamePlayCamera::ViewPortScreen(const Vector3& worldPoint) const {
    return thisCamera ? thisCamera->WorldToViewportPoint(worldPoint) : Vector3();
}

Vector3 GamePlayCamera::ViewportToCanvasPosition(const Vector3& viewportPoint) {
    Engine::RectTransform* canvas = mcRect();
    if (!canvas) return {};
    // Viewport coordinates run from 0 to 1, so 0.5 is the centre: (0.75, 0.5) on a 1920x1080
    // canvas gives (480, 0).
    Vector3 centred = viewportPoint - Vector3(0.5f, 0.5f, 0);
    return {centred.x * canvas->sizeDelta().x, centred.y * canvas->sizeDelta().y, 0};
}

void GamePlayCamera::PlayAnimcation(const Vector3& endPos, const Vector3& endLookAt, float duration,
                                    std::function<void()> onCompleted) {
    // Also keeps animDuration positive, as Update divides by it. The callback of a flight still
    // running is dropped without being called, here and when a new flight replaces it.
    if (duration <= 0) {
        isAnimating = false;
        onAnimCompleted = nullptr;
        if (onCompleted) onCompleted();
        return;
    }
    onAnimCompleted = std::move(onCompleted);
    animStartPos = transform()->position();
    animEndPos = endPos;
    // Update blends look-at points, not directions, so the current heading is turned into a point
    // 10 units ahead.
    animStartLookPos = animStartPos + transform()->forward() * 10;
    animEndLookPos = endLookAt;
    animCounter = 0;
    animDuration = duration;
    isAnimating = true;
}

void GamePlayCamera::Update() {
    if (!isAnimating) return;
    animCounter += Engine::Time::deltaTime();
    // Clamped so that the last step lands exactly on the end pose.
    float t = std::min(animCounter / animDuration, 1.0f);
    transform()->SetPosition(EaseInOutSine(animStartPos, animEndPos, t));
    transform()->LookAt(EaseInOutSine(animStartLookPos, animEndLookPos, t));
    // The test is strict: with a duration of 1 and steps of 0.5, the second step reaches the end
    // pose and the third one completes the flight.
    if (animCounter > animDuration) AnimationCompleted();
}

void GamePlayCamera::AnimationCompleted() {
    isAnimating = false;
    // Taken out and cleared before the call, so the callback may start another flight with its own
    // callback without this method wiping it afterwards.
    auto callback = std::move(onAnimCompleted);
    onAnimCompleted = nullptr;
    if (callback) callback();
}

// ---- GUI camera ---------------------------------------------------------------------

bool CameraGUI::InstanceExists() { return static_cast<bool>(RegisteredGui()); }

CameraGUI* CameraGUI::Instance() {
    if (!RegisteredGui()) RegisteredGui() = Utils::FindObjectOfType<CameraGUI>();
    // Still returns null after logging, so callers must check; InstanceExists tests without a
    // search or a log entry.
    if (!RegisteredGui()) Engine::Debug::LogError("CameraGUI not found!");
    return RegisteredGui().Get();
}

void CameraGUI::Awake() {
    // Registers before the hook runs, so the hook can already use Instance().
    RegisteredGui() = this;
    if (CameraInitialized) CameraInitialized();
}

void CameraGUI::OnDestroy() {
    if (RegisteredGui().Get() == this) RegisteredGui().Reset();
}

Engine::Camera* CameraGUI::cameraGUI() {
    if (!_cameraGUI) _cameraGUI = GetComponent<Engine::Camera>();
    if (!_cameraGUI) _cameraGUI = GetComponentInChildren<Engine::Camera>(true);
    return _cameraGUI.Get();
}

// ---- activator ------------------------------------------------------------------------

void CameraActivator::Start() {
    // Fetched before subscribing, because the handler gives up without a camera. The subscription
    // lasts until OnDestroy; disabling the component does not remove it.
    cam = GetComponent<Engine::Camera>();
    GameController::OnGameStateChangedEvent.Add(this, &CameraActivator::OnStateChanged);
}

void CameraActivator::OnDestroy() {
    GameController::OnGameStateChangedEvent.Remove(this, &CameraActivator::OnStateChanged);
}

void CameraActivator::OnStateChanged(GameState state, const StateArgs& /*args*/) {
    // Must come before the checks: if a switch-off is pending for 2 s and a valid state arrives
    // after 1 s, the camera is still on, so nothing new is scheduled and only this cancel keeps it
    // on.
    CancelInvoke();
    if (!cam) return;
    bool invalid = std::find(inValidGameStates.begin(), inValidGameStates.end(), state) != inValidGameStates.end();
    // The delayed calls hold their own reference and test it again, since the camera may be gone
    // when the delay ends.
    Engine::Ref<Engine::Camera> camera = cam;
    if (invalid && camera->enabled())
        Invoke([camera] { if (camera) camera->SetEnabled(false); }, DisableTimeOffset);
    else if (!invalid && !camera->enabled())
        Invoke([camera] { if (camera) camera->SetEnabled(true); }, EnableTimeOffset);
}

// ---- per-camera fog and ambient light ----------------------------------------

void CameraRenderSettings::OnPreRender() {
    if (!_cam) _cam = GetComponent<Engine::Camera>();
    auto* camera = _cam.Get();
    // Returning before dirty is set makes OnPostRender skip the restore as well.
    if (!camera || !camera->isActiveAndEnabled() || !isActiveAndEnabled()) return;
    using Engine::RenderSettings;
    // Saving has to precede the setters, or the camera's own values would be put back as the
    // scene's.
    global_fogEnabled = RenderSettings::fog();
    global_fogColor = RenderSettings::fogColor();
    global_fogStartDistance = RenderSettings::fogStartDistance();
    global_fogEndDistance = RenderSettings::fogEndDistance();
    global_ambientLight = RenderSettings::ambientLight();
    RenderSettings::SetFog(fogEnabled);
    RenderSettings::SetFogColor(fogColor);
    RenderSettings::SetFogStartDistance(fogStartDistance);
    RenderSettings::SetFogEndDistance(fogEndDistance);
    RenderSettings::SetAmbientLight(ambientLight);
    dirty = true;
}

void CameraRenderSettings::OnPostRender() {
    // Tests dirty alone, so the scene's values return even if the component was disabled during
    // the render.
    if (!dirty) return;
    using Engine::RenderSettings;
    RenderSettings::SetFog(global_fogEnabled);
    RenderSettings::SetFogColor(global_fogColor);
    RenderSettings::SetFogStartDistance(global_fogStartDistance);
    RenderSettings::SetFogEndDistance(global_fogEndDistance);
    RenderSettings::SetAmbientLight(global_ambientLight);
    dirty = false;
}

}  // namespace GameCore::Camera
