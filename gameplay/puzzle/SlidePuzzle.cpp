/*
 * Runs a sliding puzzle in which pressing a slot lets the player drag its whole line along the
 * line's forward axis, with end slots wrapping round to the other end. A Slot detects the press
 * and raises onMouseDown; its SlotsLine follows the pointer in Update, then eases the slots onto
 * whole-unit positions and raises onIdle. SlotsGrid answers by snapping the slots and letting each
 * line gather its members afresh, because a move can change which slots lie on which line. The
 * static inputEnabled is shared by the lines, so a press taken by one locks out the others until
 * it is given back.
 */
#include "gameplay/puzzle/SlidePuzzle.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/media/Rendering.h"

using Engine::Vector3;

namespace {

Engine::Ref<SlotsConfig>& KeptConfig() {
    static Engine::Ref<SlotsConfig> kept;
    return kept;
}

// Rounds each axis on its own, so (1.8, 0, 2.3) becomes (2, 0, 2). This one-unit grid matches the
// step by which CheckBounds moves a wrapped slot.
Vector3 Snapped(const Vector3& p) {
    return {Engine::Mathf::Round(p.x), Engine::Mathf::Round(p.y), Engine::Mathf::Round(p.z)};
}

Engine::Camera* PuzzleCamera() {
    MainCamera* main = MainCamera::Instance();
    return main ? main->camera.Get() : nullptr;
}

// Searches upwards because the collider may sit on a child of the slot; null when there is no
// collider or no slot above it.
Slot* SlotOf(Engine::Collider* collider) {
    return collider ? collider->gameObject()->GetComponentInParent<Slot>() : nullptr;
}

}  // namespace

bool SlotsLine::inputEnabled = true;

// ---- SlotsConfig ----

SlotsConfig* SlotsConfig::Instance() {
    auto& kept = KeptConfig();
    // A failed load leaves the reference empty, so the next call tries again and logs again.
    if (!kept) {
        kept = Engine::Resources::Load<SlotsConfig>(ResourcePath);
        if (!kept) Engine::Debug::LogError(std::string("[SlotsConfig] no asset at ") + ResourcePath);
    }
    return kept.Get();
}

// The first entry with the colour wins; with null, Slot::Start creates no content.
Engine::GameObject* SlotsConfig::GetSlotContent(SlotColor color) const {
    for (const auto& setting : slotSettings)
        if (setting.color == color) return setting.content.Get();
    return nullptr;
}

// ---- Slot ----

void Slot::Start() {
    SlotsConfig* config = SlotsConfig::Instance();
    if (Engine::GameObject* templ = config ? config->GetSlotContent(color) : nullptr) {
        Engine::GameObject* made = Engine::Instantiate(templ, transform());
        made->transform()->SetLocalPosition(Vector3::Zero());
        made->transform()->SetLocalRotation(Engine::Quaternion::Identity());
        made->transform()->SetLocalScale(Vector3::One());
        content = made;
    }
    if (!randomObject.empty()) {
        // Hiding the whole list first leaves at most the picked object showing, whatever was
        // active in the scene.
        for (auto& object : randomObject)
            if (object) object->SetActive(false);
        int pick = Engine::Random::Range(0, static_cast<int>(randomObject.size()));
        if (auto* chosen = randomObject[static_cast<size_t>(pick)].Get()) chosen->SetActive(true);
    }
    RefreshState();
    if (auto* mesh = GetComponent<Engine::MeshRenderer>()) mesh->SetEnabled(false);
}

// The previous tween is stopped first so that two never drive the same scale. If the win-area flag
// was set before Start made the content, the call from Start applies it.
void Slot::RefreshState() {
    winAreaTween.Kill();
    auto* shown = content.Get();
    if (!shown) return;
    winAreaTween = Engine::Tweens::Scale(shown->transform(), isInWinArea ? 1.0f : OutsideScale, ScaleDuration);
}

// WinArea repeats this call while a slot stays inside; without the early return each repeat would
// restart the scale tween.
void Slot::InWinArea(bool inside) {
    if (inside == isInWinArea) return;
    isInWinArea = inside;
    RefreshState();
}

// On the frame of a press each slot casts the same ray, and only the one owning the collider that
// was hit raises the event.
void Slot::Update() {
    if (!Engine::Input::GetMouseButtonDown(0)) return;
    Engine::Camera* camera = PuzzleCamera();
    if (!camera) return;
    Engine::Ray ray = camera->ScreenPointToRay(Engine::Input::mousePosition());
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ray.origin, ray.direction, hit, SlotsLine::RayLength)) return;
    if (SlotOf(hit.collider) == this) onMouseDown.Invoke();
}

// ---- WinArea ----

void WinArea::OnTriggerEnter(Engine::Collider* other) {
    if (Slot* slot = SlotOf(other)) slot->InWinArea(true);
}
// Repeating the entry call also covers overlapping areas: leaving one clears the flag, and the
// other's next stay sets it again.
void WinArea::OnTriggerStay(Engine::Collider* other) {
    if (Slot* slot = SlotOf(other)) slot->InWinArea(true);
}
void WinArea::OnTriggerExit(Engine::Collider* other) {
    if (Slot* slot = SlotOf(other)) slot->InWinArea(false);
}

// ---- SlotsLine ----

bool SlotsLine::SortSlots(const Engine::Transform* line, const Slot* a, const Slot* b) {
    return line->InverseTransformPoint(a->transform()->position()).z <
           line->InverseTransformPoint(b->transform()->position()).z;
}

// Must run while slots still holds the old members, or a slot that has left the line would go on
// starting its drags.
void SlotsLine::Unsubscribe() {
    for (auto& ref : slots)
        if (auto* slot = ref.Get()) slot->onMouseDown.Remove(this, &SlotsLine::SlotOnMouseDown);
}

// A slot belongs to the line when its line-local x is within 0.1 of zero, so one slot can belong
// to two crossing lines. Sorting by local z puts the lowest slot in front and the highest at the
// back, which CheckBounds relies on.
void SlotsLine::RefreshLine(const std::vector<Slot*>& all) {
    std::vector<Slot*> mine;
    for (Slot* slot : all)
        if (slot && std::fabs(transform()->InverseTransformPoint(slot->transform()->position()).x) <= 0.1f)
            mine.push_back(slot);
    Unsubscribe();
    const Engine::Transform* line = transform();
    std::stable_sort(mine.begin(), mine.end(), [line](const Slot* a, const Slot* b) { return SortSlots(line, a, b); });
    slots.clear();
    startPositions.clear();
    for (Slot* slot : mine) {
        Vector3 local = transform()->InverseTransformPoint(slot->transform()->position());
        // The bounds are only widened here, never reset, so they carry over from one refresh to
        // the next.
        if (local.z < minPos.z) minPos = local;
        else if (local.z > maxPos.z) maxPos = local;
        startPositions.push_back(slot->transform()->position());
        slot->onMouseDown.Add(this, &SlotsLine::SlotOnMouseDown);
        slots.emplace_back(slot);
    }
}

// Raising or lowering the hit to the line's own height keeps drag vectors level. On failure the
// point is left untouched, which Update depends on.
bool SlotsLine::PointerOnGround(Vector3& point) const {
    Engine::Camera* camera = PuzzleCamera();
    if (!camera) return false;
    Engine::Ray ray = camera->ScreenPointToRay(Engine::Input::mousePosition());
    Engine::RaycastHit hit;
    if (!Engine::Physics::Raycast(ray.origin, ray.direction, hit, RayLength, groundLayer.value)) return false;
    point = hit.point;
    point.y = transform()->position().y;
    return true;
}

void SlotsLine::SlotOnMouseDown() {
    if (!inputEnabled) return;
    Vector3 point;
    if (!PointerOnGround(point)) return;
    startInputPos = point;
    startPositions.clear();
    // An empty reference still stores a placeholder, keeping both lists aligned by index.
    for (auto& ref : slots) startPositions.push_back(ref ? ref->transform()->position() : Vector3::Zero());
    inputDown = true;
    inputEnabled = false;
}

void SlotsLine::Update() {
    if (!inputDown) return;
    // Starting from the press point means that a pointer off the ground gives a zero offset
    // instead of a stray one.
    Vector3 current = startInputPos;
    PointerOnGround(current);
    Vector3 d = current - startInputPos;
    Vector3 axis = transform()->forward();
    if (isDragging) {
        // Only the part of the drag along the axis counts: an offset of (1.5, 0, 0.4) on an
        // x-aligned line moves the slots by 1.5. Adding it to the stored starts rather than to the
        // current positions prevents drift.
        Vector3 along = Vector3::Project(d, axis);
        for (size_t i = 0; i < slots.size() && i < startPositions.size(); ++i)
            if (auto* slot = slots[i].Get()) slot->transform()->SetPosition(startPositions[i] + along);
        CheckBounds();
    } else if (d.Magnitude() > DragThreshold) {
        float angle = Vector3::Angle(d, axis);
        // The second test accepts drags against the axis. If the limit were 30 degrees, 20 and 165
        // would pass and 90 would not.
        if (angle < MaxAxisAngle || angle > 180 - MaxAxisAngle) {
            isDragging = true;
        } else {
            inputDown = false;
            // No slot has moved yet, so the press ends without a tween, and input is given back at
            // once.
            ClampCompleted();
            return;
        }
    }
    // Also reached by a click that never became a drag, so that press gives input back too.
    if (!Engine::Input::GetMouseButton(0)) {
        ClampPosition();
        inputDown = false;
        isDragging = false;
    }
}

void SlotsLine::CheckBounds() {
    if (slots.empty() || !slots.front() || !slots.back()) return;
    Vector3 axis = transform()->forward();
    Slot* first = slots.front().Get();
    Slot* last = slots.back().Get();
    if (transform()->InverseTransformPoint(first->transform()->position()).z < minPos.z) {
        first->transform()->SetPosition(last->transform()->position() + axis);
        ShiftLeft(slots);
        // Index i now names the slot that was at i + 1, so the starts move one unit as well: 0, 1,
        // 2, 3 become 1, 2, 3, 4. Otherwise the next Update would make the line jump.
        for (auto& p : startPositions) p += axis;
    } else if (transform()->InverseTransformPoint(last->transform()->position()).z > maxPos.z) {
        last->transform()->SetPosition(first->transform()->position() - axis);
        ShiftRight(slots);
        for (auto& p : startPositions) p -= axis;
    }
}

// The tweens share one duration, so the last handle stands for them all. A line without live slots
// has no tween to wait for and completes directly; otherwise input would stay off.
void SlotsLine::ClampPosition() {
    clampTween = {};
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot* slot = slots[i].Get();
        if (!slot) continue;
        clampTween = Engine::Tweens::Move(slot->transform(), Snapped(slot->transform()->position()), ClampDuration);
    }
    if (!clampTween) {
        ClampCompleted();
        return;
    }
    clampTween.OnComplete([this] { ClampCompleted(); });
}

// Rounding can leave an end slot one unit outside: 0.6, 1.6, 2.6, 3.6 settle on 1, 2, 3, 4, and
// with bounds 0 to 3 the last returns to 0. This must precede onIdle, whose refresh would
// otherwise widen the bounds to 4.
void SlotsLine::ClampCompleted() {
    inputEnabled = true;
    CheckBounds();
    onIdle.Invoke();
}

void SlotsLine::OnDestroy() {
    Unsubscribe();
    // The completion callback captures this line, so it must not fire once the line is gone.
    clampTween.Kill();
    // A line dying with a press held must not leave every other line without input.
    if (inputDown) inputEnabled = true;
}

// ---- SlotsGrid ----

void SlotsGrid::Start() {
    lines.clear();
    slots.clear();
    for (SlotsLine* line : GetComponentsInChildren<SlotsLine>()) lines.emplace_back(line);
    for (Slot* slot : GetComponentsInChildren<Slot>()) slots.emplace_back(slot);
    // The first refresh is called directly, since lines have no members or press handlers until
    // then.
    RefreshGrid();
    for (auto& line : lines)
        if (line) line->onIdle.Add(this, &SlotsGrid::RefreshGrid);
}

// Snapping comes first because membership, order and bounds are all read from these positions.
// Each line is offered the full list, as a slot may have joined it from another line.
void SlotsGrid::RefreshGrid() {
    std::vector<Slot*> all;
    for (auto& ref : slots) {
        Slot* slot = ref.Get();
        if (!slot) continue;
        slot->transform()->SetPosition(Snapped(slot->transform()->position()));
        all.push_back(slot);
    }
    for (auto& line : lines)
        if (line) line->RefreshLine(all);
}

void SlotsGrid::OnDestroy() {
    for (auto& line : lines)
        if (line) line->onIdle.Remove(this, &SlotsGrid::RefreshGrid);
}

namespace Gameplay {

void RegisterPuzzleTypes() {
    using Engine::TypeRegistry;
    // Keeps a repeated registration from adding a second reset handler. The handler is needed
    // because the static input flag outlives the scene's objects and could carry an unfinished
    // press into the next run.
    static bool resetHooked = false;
    if (!resetHooked) {
        resetHooked = true;
        Engine::Runtime::OnReset().Add([] { SlotsLine::inputEnabled = true; });
    }
    TypeRegistry::Enum<SlotColor>("SlotColor", {{"WHITE", SlotColor::WHITE},
                                                {"BLACK", SlotColor::BLACK},
                                                {"RED", SlotColor::RED},
                                                {"GREEN", SlotColor::GREEN},
                                                {"BLUE", SlotColor::BLUE}});
    TypeRegistry::Class<SlotsConfig::SlotSetting>("SlotsConfig.SlotSetting")
        .Field<&SlotsConfig::SlotSetting::color>("color")
        .Field<&SlotsConfig::SlotSetting::content>("content");
    TypeRegistry::Class<SlotsConfig>("SlotsConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&SlotsConfig::slotSettings>("slotSettings");
    TypeRegistry::Class<MainCamera>("MainCamera")
        .Base<Engine::MonoBehaviour>()
        .Field<&MainCamera::camera>("camera");
    TypeRegistry::Class<Slot>("Slot")
        .Base<Engine::MonoBehaviour>()
        .Field<&Slot::color>("color")
        .Field<&Slot::randomObject>("randomObject");
    TypeRegistry::Class<WinArea>("WinArea").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<SlotsLine>("SlotsLine")
        .Base<Engine::MonoBehaviour>()
        .Field<&SlotsLine::groundLayer>("groundLayer");
    TypeRegistry::Class<SlotsGrid>("SlotsGrid").Base<Engine::MonoBehaviour>();
}

}  // namespace Gameplay
