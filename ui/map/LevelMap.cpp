/*
 * Drives the level map: miniatures that show each level's state, taps on them, and the camera that
 * slides along them. LevelsMiniaturesRoot pairs miniatures with the current world's level configs,
 * and each one draws itself as locked, completed or unlocked. MiniaturesRaycaster turns a press
 * and release in nearly the same place into a click on the miniature under the pointer, while
 * MapCameraMover turns a held pointer into a drag along z with a glide after it. Both ignore
 * presses that begin over the interface.
 */
#include "ui/map/LevelMap.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "gameplay/progression/LevelChunks.h"
#include "ui/windows/Buttons.h"

namespace UI::MainMenu::LevelMiniature {

using Scenes::Flarnow::Scripts::World::LevelsConfig;
using Scenes::Flarnow::Scripts::World::WorldsConfigs;

namespace {

LevelsConfig* CurrentLevels() {
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    auto* world = worlds ? worlds->CurrentWorld() : nullptr;
    return world ? world->GetLevelsConfig() : nullptr;
}

}  // namespace

// Without an event system the answer is false, so map input keeps working in a scene that has no
// interface.
bool IsPointerOverUiObject() {
    Engine::EventSystem* events = Engine::EventSystem::current();
    return events && (events->IsPointerOverGameObject(-1) || events->IsPointerOverGameObject(0));
}

// ---- score marks --------------------------------------------------------------

Engine::Graphic* SimpleProgressBarItem::Image() {
    // Looked up on first use and kept. While nothing is found, the search repeats on each call.
    if (!image) image = GetComponentInChildren<Engine::Graphic>(true);
    return image.Get();
}

Engine::SpriteRenderer* SimpleProgressBarItem::SpriteRenderer() {
    if (!spriteRenderer) spriteRenderer = GetComponentInChildren<Engine::SpriteRenderer>(true);
    return spriteRenderer.Get();
}

void SimpleProgressBarItem::SetColor(const Engine::Color& color) {
    // A sprite renderer wins over a UI graphic, so the same mark works in the scene and on a
    // canvas; with neither, nothing happens.
    if (Engine::SpriteRenderer* sprite = SpriteRenderer()) sprite->color = color;
    else if (Engine::Graphic* graphic = Image()) graphic->SetColor(color);
}

namespace {
Engine::Tween MarkColorTo(Engine::SpriteRenderer* sprite, Engine::Graphic* graphic, Engine::Color to) {
    if (!sprite) return Engine::Tweens::ColorTo(graphic, to, 0.5f);
    // A sprite has no ready-made colour tween here, so its colour is read and written through two
    // lambdas. They hold a raw pointer, which is why the mark must kill its sequence in OnDestroy.
    return Engine::Tweens::To([sprite] { return sprite->color; }, [sprite](Engine::Color c) { sprite->color = c; }, to,
                              0.5f)
        .SetTarget(sprite);
}
}  // namespace

void SimpleProgressBarItem::Highlight(const Engine::Color& first, const Engine::Color& second) {
    // Kills the earlier sequence first; two endless ones would fight over the same colour.
    highlightSequence.Kill();
    Engine::SpriteRenderer* sprite = SpriteRenderer();
    Engine::Graphic* graphic = sprite ? nullptr : Image();
    if (!sprite && !graphic) return;
    Engine::Sequence sequence = Engine::Tweens::NewSequence();
    sequence.Append(MarkColorTo(sprite, graphic, first)).Append(MarkColorTo(sprite, graphic, second));
    // A loop count of -1 repeats without end, so the mark pulses between both colours until the
    // next Highlight or OnDestroy kills it.
    sequence.SetLoops(-1).SetTarget(this);
    highlightSequence = sequence;
}

void SimpleProgressBarItem::OnDestroy() { highlightSequence.Kill(); }

void SimpleProgressBar::Highlight(int index) {
    const auto& marks = Items();
    if (index < 0 || index >= static_cast<int>(marks.size()) || !marks[index]) return;
    marks[index]->Highlight(completedColor, notCompleteColor);
}

void SimpleProgressBar::Awake() {
    items.clear();
    for (auto* item : GetComponentsInChildren<SimpleProgressBarItem>(true)) items.emplace_back(item);
}

const std::vector<Engine::Ref<SimpleProgressBarItem>>& SimpleProgressBar::Items() {
    // Lets the bar be used before its own Awake has run, for example while its object is still
    // inactive.
    if (items.empty()) Awake();
    return items;
}

void SimpleProgressBar::SetProgress(int value) {
    const auto& marks = Items();
    // With value 2 and three marks, indices 0 and 1 get completedColor and index 2 gets
    // notCompleteColor. A value of 0 or less colours none as completed, and one beyond the count
    // colours them all.
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) marks[i]->SetColor(static_cast<int>(i) < value ? completedColor : notCompleteColor);
}

// ---- miniature ----------------------------------------------------------------

void LevelMiniatureEntryPoint::SetUp(LevelConfig* level) {
    // Inactive children are included because DrawLocked switches the bar's object off, and a later
    // SetUp must still find it.
    simpleProgressBar = GetComponentInChildren<SimpleProgressBar>(true);
    title = GetComponentInChildren<Engine::Label>(true);
    currenLevelConfig = level;
    if (title && level && !level->chunksSettings.empty() && level->chunksSettings.front())
        title->SetText(level->chunksSettings.front()->LocalizedTitle());
    allColliders.clear();
    // Collected before Draw, since the drawing methods enable or disable exactly these colliders.
    for (auto* collider : GetComponentsInChildren<Engine::Collider>(true)) allColliders.emplace_back(collider);
    Draw();
}

void LevelMiniatureEntryPoint::OnEnable() {
    // The first activation by LevelsMiniaturesRoot comes before SetUp, so there may be no level
    // yet; later activations redraw to pick up new progress.
    if (currenLevelConfig) Draw();
}

void LevelMiniatureEntryPoint::Draw() {
    LevelConfig* level = currenLevelConfig.Get();
    if (!level) return;
    DrawProgressBar();
    // The lock is tested first, so a level that cannot be played is drawn locked even if its last
    // chunk is completed.
    if (!level->CanPlay()) DrawLocked();
    else if (level->IsLastChunkCompleted()) DrawCompleted();
    else DrawUnlocked();
}

void LevelMiniatureEntryPoint::DrawProgressBar() {
    LevelConfig* level = currenLevelConfig.Get();
    if (!simpleProgressBar || !level || level->chunksSettings.empty() || !level->chunksSettings.front()) return;
    // The bar shows the score of the level's first chunk, the same chunk that supplies the title.
    simpleProgressBar->SetProgress(level->chunksSettings.front()->Score());
}

void LevelMiniatureEntryPoint::DrawLocked() {
    locked = true;
    SetInteractable(false);
    if (simpleProgressBar) simpleProgressBar->gameObject()->SetActive(false);
    if (lockRenderer) lockRenderer->SetEnabled(true);
}

// Uses currenLevelConfig without a check, so it must be set; Draw makes sure of that before
// calling.
void LevelMiniatureEntryPoint::DrawCompleted() {
    locked = false;
    if (lockRenderer) lockRenderer->SetEnabled(false);
    currenLevelConfig->showUnlockAnimation = false;
    if (simpleProgressBar) simpleProgressBar->gameObject()->SetActive(true);
    SetInteractable(true);
    currenLevelConfig->showCompleteAnimation = false;
}

void LevelMiniatureEntryPoint::ShowCompleteAnimation() {
    if (LevelConfig* level = currenLevelConfig.Get()) level->showCompleteAnimation = false;
}

void LevelMiniatureEntryPoint::DrawUnlocked() {
    locked = false;
    SetInteractable(true);
    if (lockRenderer) lockRenderer->SetEnabled(false);
}

void LevelMiniatureEntryPoint::SetInteractable(bool value) {
    // With its colliders off, a locked miniature is not hit by the ray of MiniaturesRaycaster and
    // so gets no click.
    for (auto& collider : allColliders)
        if (collider) collider->SetEnabled(value);
}

void LevelMiniatureEntryPoint::OnClicked() {
    LevelsConfig* levels = CurrentLevels();
    if (!levels || !currenLevelConfig) return;
    GameCore::UI::UIButton::ButtonClickedEvent("button");
    // The level opens at its first chunk not yet completed, so that a level's
    // chunks are played one after another and its last one unlocks the next level.
    auto* worlds = Scenes::Flarnow::Scripts::World::WorldsConfigs::Instance();
    if (auto* chunk = currenLevelConfig->LastNotCompletedChunk(); chunk && worlds) {
        worlds->Play(chunk);
        return;
    }
    // Reached when no uncompleted chunk is left or there is no WorldsConfigs: the level is made
    // current and loaded as a whole.
    levels->SetCurrentConfig(currenLevelConfig.Get());
    levels->LoadCurrentLevel();
}

void LevelMiniatureEntryPoint::OnPointerClick(Engine::PointerEventData&) { OnClicked(); }

void LevelMiniatureEntryPoint::Hide(float delay) {
    Invoke([this] { Hide(); }, delay);
}

// ---- map root -----------------------------------------------------------------

void LevelsMiniaturesRoot::Awake() {
    SceneSingleton::Awake();
    if (!IsRegisteredInstance()) return;
    entryPoints.clear();
    for (auto* entry : GetComponentsInChildren<LevelMiniatureEntryPoint>()) entryPoints.emplace_back(entry);
    // All entries start hidden, and the loop below brings back those that have a level. With five
    // entries and three configs, entries 0 to 2 appear and 3 and 4 stay hidden; configs beyond the
    // entries are not shown.
    for (auto& entry : entryPoints) entry->gameObject()->SetActive(false);
    LevelsConfig* levels = CurrentLevels();
    if (!levels) return;
    const auto& configs = levels->Configs();
    for (size_t i = 0; i < configs.size() && i < entryPoints.size(); ++i) {
        entryPoints[i]->gameObject()->SetActive(true);
        entryPoints[i]->SetUp(configs[i].Get());
    }
}

// ---- taps through the map camera ----------------------------------------------

void MiniaturesRaycaster::Awake() {
    SceneSingleton::Awake();
    currentCamera = GetComponent<Engine::Camera>();
}

void MiniaturesRaycaster::Update() {
    if (IsPointerOverUiObject()) {
        // A press on the interface forgets the miniature of an earlier press,
        // so its release cannot click that miniature.
        if (Engine::Input::GetMouseButtonDown(0)) currentHandler.Reset();
        return;
    }
    if (!currentCamera) currentCamera = Engine::Camera::main();
    if (!currentCamera) return;
    Engine::Vector3 pointer = Engine::Input::mousePosition();
    if (Engine::Input::GetMouseButtonDown(0)) {
        currentHandler.Reset();
        Engine::Ray ray = currentCamera->ScreenPointToRay(pointer);
        Engine::RaycastHit hit;
        if (Engine::Physics::Raycast(ray.origin, ray.direction, hit) && hit.collider) {
            auto* handler = hit.collider->GetComponentInParent<Engine::IPointerClickHandler>();
            // The handler is kept as a component reference, which can be tested on release in case
            // the miniature is gone by then. A hit without a handler stores null, and the release
            // does nothing.
            currentHandler = dynamic_cast<Engine::Component*>(handler);
        }
        clickDownMousePosition = pointer;
    }
    // A pointer that moved more than minClickMouseDelta since the press was dragging the map, so
    // it does not count as a click.
    if (Engine::Input::GetMouseButtonUp(0) && currentHandler &&
        (clickDownMousePosition - pointer).Magnitude() <= minClickMouseDelta) {
        if (auto* handler = dynamic_cast<Engine::IPointerClickHandler*>(currentHandler.Get())) {
            Engine::PointerEventData none;
            handler->OnPointerClick(none);
        }
    }
}

// ---- camera drag --------------------------------------------------------------

void MapCameraMover::Awake() { currentCamera = GetComponent<Engine::Camera>(); }

// Velocity is a distance per call. With moveDrag 1 it halves each time: 0.3 moves the camera by
// 0.3, 0.15 and 0.075, then 0.0375 is under 0.05 on both axes and the glide stops. Adding 1 to the
// absolute drag keeps the divisor at 1 or more, so the glide cannot speed up; a drag of 0 leaves
// the speed unchanged.
void MapCameraMover::SimulateVelocity(bool updatePosition) {
    if (std::fabs(velocity.x) < 0.05f && std::fabs(velocity.z) < 0.05f) {
        velocity = Engine::Vector3::Zero();
        return;
    }
    if (updatePosition) transform()->SetPosition(transform()->position() + velocity);
    velocity = velocity / (std::fabs(moveDrag) + 1);
}

void MapCameraMover::OnMouseButtonDown() {
    // A press on the interface leaves canDragScreen as it was, so it does not start a drag.
    if (IsPointerOverUiObject() || !currentCamera) return;
    canDragScreen = true;
    startViewportPoint = currentCamera->ScreenToViewportPoint(Engine::Input::mousePosition());
}

void MapCameraMover::Dragging() {
    if (!canDragScreen || !currentCamera) return;
    Engine::Vector3 point = currentCamera->ScreenToViewportPoint(Engine::Input::mousePosition());
    Engine::Vector3 before = transform()->position();
    // Only vertical pointer movement counts, and it moves the camera along z. With deltaMultiplier
    // 10, a pointer going from viewport y 0.6 to 0.5 moves the camera by +1.
    Engine::Vector3 after = before + Engine::Vector3(0, 0, (startViewportPoint.y - point.y) * deltaMultiplier);
    transform()->SetPosition(after);
    // The last step of the drag becomes the starting speed of the glide.
    velocity = after - before;
    // Moving the start point along makes the next call measure only the movement since this one.
    startViewportPoint = point;
}

void MapCameraMover::ClampToBounds() {
    Engine::Vector3 position = transform()->position();
    if (position.z < minZ) position.z = minZ;
    if (position.z > maxZ) position.z = maxZ;
    transform()->SetPosition(position);
}

void MapCameraMover::Update() {
    // During a drag the velocity only decays, because Dragging sets the position itself; moving
    // here too would count the motion twice.
    SimulateVelocity(!canDragScreen);
    if (Engine::Input::GetMouseButtonDown(0)) OnMouseButtonDown();
    if (Engine::Input::GetMouseButton(0)) Dragging();
    if (Engine::Input::GetMouseButtonUp(0)) OnMouseButtonUp();
    // Comes last so that it limits both the glide and the drag of this frame.
    ClampToBounds();
}

}  // namespace UI::MainMenu::LevelMiniature
