/*
 * Moves, turns, scales and shakes a camera rig, either at once or through tweens whose handles
 * live in the object. Setters and animations share those handles, so whichever call comes last on
 * a channel wins. The text variants parse their numbers first and then go through the same
 * animation methods. The level hooks deal only with the main camera's own pose and leave the rig's
 * pose and running tweens alone.
 */
#include "game_framework/cameras/CameraHolder.h"

#include <optional>
#include <sstream>
#include <vector>

#include "engine/math/Format.h"
#include "engine/math/Random.h"
#include "game_framework/toolbox/SceneQuery.h"

namespace GameCore::Camera {

using Engine::Quaternion;
using Engine::Tweens;
using Engine::Vector3;

// One switch shared by all rigs. It is read only when a position animation is requested, so
// turning it off does not stop a tween that is already running.
bool CameraHolder::UsePosAnimation = true;

namespace {
Engine::Ref<CameraHolder>& Registered() {
    static Engine::Ref<CameraHolder> instance;
    return instance;
}

/// The numbers of a comma-separated invariant text, or nothing when one does not parse.
std::optional<std::vector<float>> ParseNumbers(const std::string& text) {
    // Empty text yields an empty list rather than a failure, and a trailing comma adds no entry,
    // so "1,2," gives two numbers. The count check in WithNumbers decides whether the list is
    // usable.
    std::vector<float> numbers;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        while (!part.empty() && part.front() == ' ') part.erase(part.begin());
        while (!part.empty() && part.back() == ' ') part.pop_back();
        auto value = Engine::ParseInvariantDouble(part);
        if (!value) return std::nullopt;
        numbers.push_back(static_cast<float>(*value));
    }
    return numbers;
}

// Checking the exact count before calling `apply` is what lets the callers index n[0] to n[count -
// 1] without tests of their own.
template <typename Apply>
void WithNumbers(const std::string& text, size_t count, Apply apply) {
    auto numbers = ParseNumbers(text);
    if (numbers && numbers->size() == count) apply(*numbers);
}
}  // namespace

CameraHolder* CameraHolder::INSTANCE() {
    // A search result is kept in the slot, so later calls skip the search; while nothing is found,
    // each call searches again.
    if (!Registered()) Registered() = Utils::FindObjectOfType<CameraHolder>();
    return Registered().Get();
}

void CameraHolder::OnEnable() { Registered() = this; }
void CameraHolder::OnDisable() {
    // Clears the slot only if this rig still holds it. If rig A is enabled, then B, and then A is
    // disabled, B stays registered.
    if (Registered().Get() == this) Registered().Reset();
}
// The tween callbacks capture `this`, so the tweens must not outlive the rig.
void CameraHolder::OnDestroy() {
    localPosTween.Kill();
    scaleTween.Kill();
    rotTween.Kill();
    quakeAnimation.Kill();
}

// Without a container the holder's own transform is turned, so rotation then acts on the same
// transform as the position channel.
Engine::Transform* CameraHolder::Rotator() const {
    return RotatorContainer ? RotatorContainer->transform() : transform();
}
Engine::Transform* CameraHolder::Scaler() const { return ScaleContainer ? ScaleContainer->transform() : transform(); }

// The bound follows the zoom through the scaler's local z alone: 2.5 at a z scale of 2 gives 5.
float CameraHolder::FieldBoundX() const { return fieldBoundX * Scaler()->localScale().z; }

void CameraHolder::SetPos(const Vector3& worldPosition) {
    localPosTween.Kill();
    transform()->SetPosition(worldPosition);
}
void CameraHolder::SetLocalPos(const Vector3& localPosition) {
    localPosTween.Kill();
    transform()->SetLocalPosition(localPosition);
}
void CameraHolder::SetScale(const Vector3& scale) {
    scaleTween.Kill();
    Scaler()->SetLocalScale(scale);
}
void CameraHolder::SetRotation(const Quaternion& worldRotation) {
    rotTween.Kill();
    Rotator()->SetRotation(worldRotation);
}
void CameraHolder::SetRotation(float x, float y, float z, float t) {
    SetRotation(Quaternion::Lerp(Rotator()->rotation(), Quaternion::Euler(x, y, z), t));
}
// Takes one step of at most maxStep in world space. Because it goes through SetPos, calling it
// also ends a running position tween.
void CameraHolder::MoveTowards(const Vector3& position, float maxStep) {
    SetPos(Vector3::MoveTowards(transform()->position(), position, maxStep));
}

Quaternion CameraHolder::GetRotation() const { return Rotator()->rotation(); }
Vector3 CameraHolder::Forward() const { return Rotator()->forward(); }
Vector3 CameraHolder::Right() const { return Rotator()->right(); }
Vector3 CameraHolder::Up() const { return Rotator()->up(); }
Vector3 CameraHolder::Scale() const { return Scaler()->localScale(); }

bool CameraHolder::IsPlaying() const {
    return localPosTween.IsPlaying() || scaleTween.IsPlaying() || rotTween.IsPlaying();
}

void CameraHolder::ResetTransform() {
    SetPos(Vector3::Zero());
    transform()->SetRotation(Quaternion::Identity());
    SetScale(Vector3::One());
    // These are Euler angles of zero with a blend factor of 1, not the components of a quaternion.
    SetRotation(0, 0, 0, 1);
    // The shake has to stop before the container is zeroed, since its next update would write a
    // new offset.
    quakeAnimation.Kill();
    if (MainContainer) MainContainer->transform()->SetLocalPosition(Vector3::Zero());
}

void CameraHolder::AnimateLocalPos(const Vector3& position, float duration, Engine::Ease ease, bool force,
                                   std::function<void()> onComplete, float delay) {
    // A refused request leaves the current tween running and never calls onComplete, so callers
    // that wait for the callback must pass `force` or check the switch.
    if (!UsePosAnimation && !force) return;
    localPosTween.Kill();
    localPosTween = Tweens::LocalMove(transform(), position, duration).SetEase(ease);
    if (delay > 0) localPosTween.SetDelay(delay);
    localPosTween.OnComplete([this, onComplete = std::move(onComplete)] {
        // The handle is cleared before the callback runs. The callback may start another position
        // animation, and clearing afterwards would drop the handle of that new tween.
        localPosTween = {};
        if (onComplete) onComplete();
    });
}

void CameraHolder::AnimateScale(const Vector3& scale, float duration, Engine::Ease ease, float delay,
                                std::function<void()> onCompleted) {
    scaleTween.Kill();
    scaleTween = Tweens::Scale(Scaler(), scale, duration).SetEase(ease);
    if (delay > 0) scaleTween.SetDelay(delay);
    scaleTween.OnComplete([this, onCompleted = std::move(onCompleted)] {
        scaleTween = {};
        if (onCompleted) onCompleted();
    });
}

void CameraHolder::AnimateRotation(const Quaternion& rotation, float duration, Engine::Ease ease, float delay) {
    rotTween.Kill();
    rotTween = Tweens::Rotate(Rotator(), rotation, duration).SetEase(ease);
    if (delay > 0) rotTween.SetDelay(delay);
    rotTween.OnComplete([this] { rotTween = {}; });
}

// Shares rotTween with AnimateRotation, so each replaces the other; this one takes Euler angles in
// local space instead of a quaternion.
void CameraHolder::AnimateLocalRotation(const Vector3& euler, float duration, Engine::RotateMode mode,
                                        Engine::Ease ease, float delay) {
    rotTween.Kill();
    rotTween = Tweens::LocalRotate(Rotator(), euler, duration, mode).SetEase(ease);
    if (delay > 0) rotTween.SetDelay(delay);
    rotTween.OnComplete([this] { rotTween = {}; });
}

void CameraHolder::AnimateTo(const Engine::Transform* target, float duration) {
    if (!target) return;
    AnimateRotation(target->rotation(), duration, Engine::Ease::InOutSine);
    // Not forced, so with UsePosAnimation off only the rotation and scale follow the target.
    AnimateLocalPos(target->position(), duration, Engine::Ease::InOutSine);
    AnimateScale(target->lossyScale(), duration, Engine::Ease::InOutSine);
}

void CameraHolder::AnimateQuake(float power, float duration) {
    quakeAnimation.Kill();
    // The callbacks hold their own reference, so the shake keeps to the container it started with
    // even if MainContainer is reassigned, and they test it before each use.
    Engine::Ref<Engine::GameObject> container = MainContainer;
    // The tween drives only the amplitude; the update callback turns it into an offset. Two yoyo
    // loops of half the duration fill the whole time: from 0, power 0.4 over 1 second rises for
    // 0.5 s and falls for 0.5 s.
    quakeAnimation = Tweens::To([this] { return quakePower_; }, [this](float v) { quakePower_ = v; }, power,
                                duration * 0.5f)
                         .SetTarget(this)
                         .SetEase(Engine::Ease::Linear)
                         .SetLoops(2, Engine::LoopType::Yoyo);
    quakeAnimation.OnUpdate([this, container] {
        if (!container) return;
        container->transform()->SetLocalPosition(Vector3(Engine::Random::Value() * quakePower_,
                                                         Engine::Random::Value() * quakePower_,
                                                         Engine::Random::Value() * quakePower_));
    });
    quakeAnimation.OnComplete([this, container] {
        quakeAnimation.Kill();
        if (container) container->transform()->SetLocalPosition(Vector3::Zero());
    });
}

// "1,2,3,0.5" moves to local (1, 2, 3) in half a second. The request is not forced, so
// UsePosAnimation applies here too.
void CameraHolder::AnimateLocalPosText(const std::string& text) {
    WithNumbers(text, 4, [this](const auto& n) { AnimateLocalPos({n[0], n[1], n[2]}, n[3], Engine::Ease::InOutSine); });
}
void CameraHolder::AnimateLocalPosInSine(const std::string& text) { AnimateLocalPosText(text); }
void CameraHolder::AnimateScaleText(const std::string& text) {
    // No ease is passed, so unlike the position and rotation texts this one uses AnimateScale's
    // default.
    WithNumbers(text, 4, [this](const auto& n) { AnimateScale({n[0], n[1], n[2]}, n[3]); });
}
void CameraHolder::AnimateRotationText(const std::string& text) {
    WithNumbers(text, 4, [this](const auto& n) {
        AnimateLocalRotation({n[0], n[1], n[2]}, n[3], Engine::RotateMode::Fast, Engine::Ease::InOutSine);
    });
}
void CameraHolder::AnimateRotationBeyond360(const std::string& text) {
    WithNumbers(text, 4, [this](const auto& n) {
        AnimateLocalRotation({n[0], n[1], n[2]}, n[3], Engine::RotateMode::FastBeyond360, Engine::Ease::InOutSine);
    });
}
void CameraHolder::AnimateQuakeText(const std::string& text) {
    WithNumbers(text, 2, [this](const auto& n) { AnimateQuake(n[0], n[1]); });
}

// Without a pre-render camera the callback runs before this method returns; otherwise it comes
// from the coroutine, frames later.
void CameraHolder::PreRenderScene(std::function<void()> onCompleted) {
    if (!preRenderCam) {
        if (onCompleted) onCompleted();
        return;
    }
    StartCoroutine(PreRender(std::move(onCompleted)));
}

// Needs preRenderCam to be set, which PreRenderScene checks. The callback is taken by value
// because the coroutine goes on after its caller has returned.
Engine::Routine CameraHolder::PreRender(std::function<void()> onCompleted) {
    Engine::Ref<Engine::GameObject> camera = preRenderCam->gameObject();
    camera->SetActive(true);
    co_await Engine::Wait::Frames(5);
    // The camera object may be gone after the wait, so it is tested again; the callback runs
    // either way.
    if (camera) camera->SetActive(false);
    if (onCompleted) onCompleted();
}

void CameraHolder::OnInit() {
    // Saved in the camera's own local space, so later moves of the rig do not affect the stored
    // pose. OnInit must run before OnLevelReset for there to be a saved pose to restore.
    if (mainCam) cameraInit = Utils::TransformUtils::Save(mainCam->transform(), Utils::Space::Self);
}

void CameraHolder::OnLevelReset() {
    if (mainCam) Utils::TransformUtils::Load(mainCam->transform(), cameraInit, Utils::Space::Self);
}

}  // namespace GameCore::Camera
