/*
 * Turns stick input and wheel motion into visible effects. The three engine effects poll the stick
 * each frame; two of them use trigerAnim as a latch, so that a held or released stick starts its
 * effect once instead of every frame. Wheels work in the physics step: a ground ray and the
 * sideways speed decide about smoke, and a new burst of smoke borrows a mark from the shared pool.
 * The pool may take a mark back at any time, so the wheel checks its claim before moving it.
 */
#include "gameplay/vehicle/VehicleEffects.h"

#include <cmath>

#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/PartBehaviours.h"

namespace Zandrel::Scripts::Parts::Utils {

using Scenes::Flarnow::Scripts::Forces::FixedJoystick;

bool StickAtRest() {
    auto* stick = FixedJoystick::Get();
    return !stick || (stick->Horizontal() == 0 && stick->Vertical() == 0);
}

// ---- BlendshapeEngine ----

void BlendshapeEngine::Awake() {
    if (!animatedMesh) animatedMesh = GetComponent<Engine::SkinnedMeshRenderer>();
    trigerAnim = true;
    actualBlendValue = 0;
    if (animatedMesh) animatedMesh->SetBlendShapeWeight(0, 0);
}

void BlendshapeEngine::Update() {
    if (StickAtRest()) {
        if (actualBlendValue != 0) FadeOut();
    } else if (trigerAnim) {
        Pulse();
        // Disarmed until the running tween completes; otherwise the next frame would start the
        // swing again.
        trigerAnim = false;
    }
    if (animatedMesh) animatedMesh->SetBlendShapeWeight(0, actualBlendValue);
}

// Picks the direction from the end the value stands at: 0 climbs to 100, and 100 falls to 0. Each
// leg lasts 1 s, so a full swing takes about 2 s. Completion re-arms trigerAnim, and the next
// Update with the stick held starts the opposite leg.
void BlendshapeEngine::Pulse() {
    t.Kill();
    fadingOut = false;
    float to;
    if (actualBlendValue == 0) to = 100;
    else if (actualBlendValue == 100) to = 0;
    else return;
    t = Engine::Tweens::To([this] { return actualBlendValue; }, [this](float v) { actualBlendValue = v; }, to, 1.0f)
            .SetTarget(this)
            .OnComplete([this] { trigerAnim = true; });
}

void BlendshapeEngine::FadeOut() {
    // One fade per release: restarting it every frame would never reach 0.
    if (FadingOut()) return;
    // The swing must end first, or two tweens would write actualBlendValue at once.
    t.Kill();
    fadingOut = true;
    t = Engine::Tweens::To([this] { return actualBlendValue; }, [this](float v) { actualBlendValue = v; }, 0.0f, 0.5f)
            .SetTarget(this)
            .OnComplete([this] {
                trigerAnim = true;
                fadingOut = false;
            });
}

// The tween's callbacks capture this, so it must not outlive the component.
void BlendshapeEngine::OnDestroy() { t.Kill(); }

// ---- AnimationEngine ----

void AnimationEngine::Awake() {
    if (!animator) animator = GetComponent<Engine::Animator>();
    trigerAnim = true;
}

void AnimationEngine::Update() {
    if (!FixedJoystick::Get() || !animator) return;
    // Here trigerAnim true means that "On" may fire next and false that "Off" may. It starts true,
    // so a stick at rest from the beginning fires nothing.
    const bool rest = StickAtRest();
    if (rest && !trigerAnim) {
        animator->SetTrigger("Off");
        trigerAnim = true;
    } else if (!rest && trigerAnim) {
        animator->SetTrigger("On");
        trigerAnim = false;
    }
}

// ---- FanEngine ----

void FanEngine::Update() {
    if (!FixedJoystick::Get() || StickAtRest()) return;
    // Speeds are per second: 360 on an axis over a 0.02 s frame turns the part by 7.2.
    const float dt = unscaledTime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime();
    if (!(localRotationSpeed == Engine::Vector3::Zero()))
        transform()->Rotate(localRotationSpeed * dt, Engine::Transform::Space::Self);
    if (!(worldRotationSpeed == Engine::Vector3::Zero()))
        transform()->Rotate(worldRotationSpeed * dt, Engine::Transform::Space::World);
}

}  // namespace Zandrel::Scripts::Parts::Utils

namespace Game::Gameplay::Vehicle {

void SkidMark::Init(ReturningToPool onReturned) {
    SceneObjectPoolItem::Init(std::move(onReturned));
    if (!trail) trail = GetComponentInChildren<Engine::TrailRenderer>(true);
}

void SkidMarksPool::Awake() {
    SceneSingleton::Awake();
    if (!pool.IsInited()) pool.Init(transform());
}

// The bound matters only when no mark is free. With maxMarks 16 and 16 marks out, the front one is
// returned and GetItem can hand it out again; a maxMarks of 0 counts as 1.
SkidMark* SkidMarksPool::TakeMark() {
    const int cap = maxMarks < 1 ? 1 : maxMarks;
    if (pool.FreeItems() == 0) {
        std::vector<SkidMark*> out = pool.ReleasedItems();
        if (static_cast<int>(out.size()) >= cap) out.front()->ReturnObjectToPool();
        else if (!pool.Origin()) return nullptr;
    }
    return pool.GetItem();
}

void SkidMarksPool::Restore() { pool.Clear(); }

}  // namespace Game::Gameplay::Vehicle

namespace Zandrel::Scripts::Parts::SpecificParts {

void WheelPartSmoke::Awake() {
    if (!smoke) smoke = GetComponent<Engine::ParticleSystem>();
    if (!rigidbody) rigidbody = GetComponentInParent<Engine::Rigidbody>(true);
}

// Smoke is settled first because StartSmoke may take a mark and StopSmoke may drop it; the rest
// then places whatever mark is still held.
void WheelPartSmoke::FixedUpdate() {
    Engine::RaycastHit hit;
    if (!Scenes::Flarnow::Scripts::Parts::GroundRay(transform()->position(), Engine::Vector3::Down(), 1.0f, hit)) {
        StopSmoke();
        return;
    }
    if (rigidbody) {
        // In the body's axes x is the sideways part, so fast straight driving makes no smoke. A
        // local x of -30 slides, while exactly 25 does not.
        const Engine::Vector3 local = rigidbody->transform()->InverseTransformDirection(rigidbody->velocity());
        if (Slides(local)) StartSmoke();
        else StopSmoke();
    }
    // A handed-out mark may have been collected (a restart, or the pool's bound).
    if (currentSkidMark && (!currentSkidMark->gameObject()->activeInHierarchy() || currentSkidMark->holder != this))
        currentSkidMark.Reset();
    if (!currentSkidMark) return;
    Engine::Transform* mark = currentSkidMark->transform();
    mark->SetPosition(hit.point + Engine::Vector3(0, 0.05f, 0));
    if (!(hit.normal == Engine::Vector3::Zero())) mark->SetForward(-hit.normal);
    // Clearing waits until the mark has been moved to the wheel, and happens once per taken mark.
    // Done earlier, the trail would draw a streak from where the mark last lay.
    if (!isSkidMarkCleared) {
        if (currentSkidMark->trail) currentSkidMark->trail->Clear();
        isSkidMarkCleared = true;
    }
}

void WheelPartSmoke::StartSmoke() {
    // Smoke that already emits ends the call, so a wheel whose mark was taken back in mid-slide
    // gets no new one until its smoke has stopped and started again.
    if (smoke && smoke->isEmitting()) return;
    if (smoke) smoke->Play();
    if (!currentSkidMark)
        if (auto* marks = Game::Gameplay::Vehicle::SkidMarksPool::Instance()) {
            currentSkidMark = marks->TakeMark();
            if (currentSkidMark) currentSkidMark->holder = this;
            isSkidMarkCleared = false;
        }
}

void WheelPartSmoke::StopSmoke() {
    if (!smoke || !smoke->isEmitting()) return;
    smoke->Stop();
    // Only the wheel's reference goes; the mark stays handed out, so its trail can remain on the
    // ground until the pool collects it.
    currentSkidMark.Reset();
}

}  // namespace Zandrel::Scripts::Parts::SpecificParts
