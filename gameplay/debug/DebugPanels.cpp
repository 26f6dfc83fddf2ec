/*
 * Drives small developer tools that read and change live game objects and do nothing much when
 * those objects are absent. The level and chunk panels keep an index, step it with Wrap, redraw a
 * label and touch the game only in Load. The camera panels look up the flight camera when enabled
 * and then write slider or toggle values straight into its offsets. RegisterDebugTypes at the end
 * publishes the types, with the fields and methods that are reached by name.
 */
#include "gameplay/debug/DebugPanels.h"

#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics.h"
#include "game_framework/cameras/GameStateCamera.h"
#include "game_framework/cameras/InterfaceCameras.h"
#include "game_framework/cameras/FollowCamera.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "engine/math/Format.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/Part.h"

namespace GameplayUtils::Debug {

namespace {
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;
using Scenes::Flarnow::Scripts::World::LevelsConfig;
using Scenes::Flarnow::Scripts::World::WorldConfig;
using Scenes::Flarnow::Scripts::World::WorldsConfigs;

/// `index` moved by `step`, wrapping around inside [0, count).
int Wrap(int index, int step, int count) {
    // The remainder keeps the sign of the dividend, so stepping back from 0 needs a correction:
    // with count 5, (0 - 1) % 5 is -1, and adding 5 gives 4. A count of zero must return before
    // the division.
    if (count <= 0) return 0;
    int next = (index + step) % count;
    return next < 0 ? next + count : next;
}

WorldConfig* WorldAt(int index) {
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    // Null stands for both a missing config and an index out of range, so callers need one check.
    // Negative indices must be ruled out before the size_t cast, which would turn -1 into a huge
    // index.
    if (!worlds || index < 0 || index >= static_cast<int>(worlds->Worlds().size())) return nullptr;
    return worlds->Worlds()[static_cast<size_t>(index)].Get();
}

void Flip(Engine::GameObject* object) {
    // A null object is ignored, so Toggle does nothing on a panel without a window.
    if (object) object->SetActive(!object->activeSelf());
}
}  // namespace

// ---- LoadLevel ----

void LoadLevel::Awake() {
    // Hides the component's own object, whereas Toggle flips window, which is a separate
    // reference.
    gameObject()->SetActive(false);
    RefreshLabels();
}

void LoadLevel::Toggle() { Flip(window.Get()); }

int LoadLevel::WorldsCount() const {
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    return worlds ? static_cast<int>(worlds->Worlds().size()) : 0;
}

int LoadLevel::LevelsCount() const {
    WorldConfig* world = WorldAt(worldIndex);
    LevelsConfig* levels = world ? world->GetLevelsConfig() : nullptr;
    // -1 means no world or no levels asset and stays distinct from 0, an asset without levels. The
    // step methods stop on -1; on 0, Wrap puts the index at 0.
    return levels ? levels->LevelsCount() : -1;
}

void LoadLevel::NextWorld() {
    if (WorldsCount() == 0) return;
    worldIndex = Wrap(worldIndex, 1, WorldsCount());
    // A level index belongs to one world and may not exist in the next, so every change of world
    // starts again at 0.
    levelIndex = 0;
    RefreshLabels();
}

void LoadLevel::PreviousWorld() {
    if (WorldsCount() == 0) return;
    // With 3 worlds, stepping back from world 0 gives 2, the last one.
    worldIndex = Wrap(worldIndex, -1, WorldsCount());
    levelIndex = 0;
    RefreshLabels();
}

void LoadLevel::NextLevel() {
    int count = LevelsCount();
    if (count < 0) return;  // the chosen world has no levels asset
    levelIndex = Wrap(levelIndex, 1, count);
    RefreshLabels();
}

void LoadLevel::PreviousLevel() {
    int count = LevelsCount();
    if (count < 0) return;
    levelIndex = Wrap(levelIndex, -1, count);
    RefreshLabels();
}

void LoadLevel::RefreshLabels() {
    if (auto* label = worldLabel.Get()) {
        WorldConfig* world = WorldAt(worldIndex);
        // An index without a world clears the name. The level label below shows the raw zero-based
        // index, so the first level reads 0.
        label->SetText(world ? world->Name() : std::string());
    }
    if (auto* label = levelLabel.Get()) label->SetText(std::to_string(levelIndex));
}

void LoadLevel::Load() {
    WorldConfig* world = WorldAt(worldIndex);
    LevelsConfig* levels = world ? world->GetLevelsConfig() : nullptr;
    if (!levels) return;
    // Both indices are public fields that can be set without passing through Wrap, so the range is
    // checked again here. In an asset without levels even 0 fails. world cannot be null at this
    // point, because levels was obtained from it.
    if (levelIndex < 0 || levelIndex >= levels->LevelsCount()) {
        Engine::Debug::LogWarning("[LoadLevel] no level " + std::to_string(levelIndex) + " in " + world->Name());
        return;
    }
    levels->LoadLevel(levelIndex);
}

// ---- LoadChunk ----

void LoadChunk::Awake() {
    if (auto* panel = window.Get()) panel->SetActive(false);
    gameObject()->SetActive(false);
    RefreshLabel();
}

void LoadChunk::Toggle() { Flip(window.Get()); }

void LoadChunk::Next() {
    auto* chunks = LevelChunksController::Instance();
    // Without chunks the index and label stay as they are; calling Wrap with a count of 0 would
    // reset the index.
    if (!chunks || chunks->ChunksCount() == 0) return;
    chunkIndex = Wrap(chunkIndex, 1, chunks->ChunksCount());
    RefreshLabel();
}

void LoadChunk::Previous() {
    auto* chunks = LevelChunksController::Instance();
    if (!chunks || chunks->ChunksCount() == 0) return;
    chunkIndex = Wrap(chunkIndex, -1, chunks->ChunksCount());
    RefreshLabel();
}

void LoadChunk::RefreshLabel() {
    if (auto* label = chunkLabel.Get()) label->SetText(std::to_string(chunkIndex));
}

void LoadChunk::Load() {
    auto* chunks = LevelChunksController::Instance();
    auto* level = Game::LevelBase::instance();
    // Both objects are required before anything is changed, so a refused call leaves the window
    // open and requests no chunk.
    if (!chunks || !level) {
        Engine::Debug::LogWarning("[LoadChunk] no level with chunks is loaded");
        return;
    }
    // The chunk must be chosen before RestartLevel, because the restart is the reset that takes it
    // up.
    chunks->SetChunkAtNextReset(chunkIndex);
    if (auto* panel = window.Get()) panel->SetActive(false);
    level->RestartLevel();
    // Runs after the restart, so the cameras are refreshed for the restarted level.
    if (auto* cameras = GameCore::Camera::CameraPerStateGroup::Instance()) cameras->RefreshCameras();
}

// ---- DebugSliderField ----

void DebugSliderField::Awake() {
    // A reference assigned before Awake wins; only an empty one is filled from the children. The
    // slider must be resolved before the handler is attached below.
    if (!slider) slider = GetComponentInChildren<Engine::Slider>(true);
    if (!text) text = GetComponentInChildren<Engine::Label>(true);
    if (auto* s = slider.Get()) s->onValueChanged.Add(this, &DebugSliderField::SliderChanged);
}

void DebugSliderField::OnDestroy() {
    // Undoes the Awake subscription, so a slider that outlives this component does not call into a
    // destroyed object.
    if (auto* s = slider.Get()) s->onValueChanged.Remove(this, &DebugSliderField::SliderChanged);
}

float DebugSliderField::Value() const {
    auto* s = slider.Get();
    // Without a slider the position counts as 0 and the result is min. With a range of 10..30 and
    // the slider at 0.25, the result is 10 + 20 * 0.25 = 15.
    return Engine::Mathf::Lerp(min, max, s ? s->normalizedValue() : 0);
}

void DebugSliderField::Show(float value) {
    if (auto* label = text.Get()) label->SetText(Engine::Format(textFormat, value));
}

void DebugSliderField::SetValue(float value, const std::string& format) {
    textFormat = format;
    if (auto* s = slider.Get()) {
        // Detached while the slider moves, so that a value set from code does not come back
        // through SliderChanged. It must be attached again afterwards, or later drags would go
        // unnoticed.
        s->onValueChanged.Remove(this, &DebugSliderField::SliderChanged);
        float span = max - min;
        // The inverse of Value: in a range of 10..30, 15 becomes 5 / 20 = 0.25. Equal bounds would
        // divide by zero, so they put the slider at 0.
        s->SetNormalizedValue(span != 0 ? (value - min) / span : 0);
        s->onValueChanged.Add(this, &DebugSliderField::SliderChanged);
    }
    // Shows the value as passed, not one read back from the slider, so the label works without a
    // slider too.
    Show(value);
}

void DebugSliderField::SliderChanged(float) {
    // The handler's own argument is ignored; the value is worked out from the normalized position,
    // so listeners and label get the same number in min..max.
    float value = Value();
    ValueChanged.Invoke(value);
    Show(value);
}

// ---- ShowInDebug ----

void ShowInDebug::Awake() { gameObject()->SetActive(false); }

}  // namespace GameplayUtils::Debug

namespace Game::Scripts {

void MouseHand::Awake() {
    if (auto* img = image.Get()) {
        // Only the z of this position is used later: Move restores it on every placement.
        startPos = img->transform()->position();
        // The image sits under the pointer, so as a raycast target it would catch the clicks meant
        // for the controls beneath it.
        img->raycastTarget = false;
    }
}

void MouseHand::Update() {
    using Engine::Input;
    auto* img = image.Get();
    if (!img) return;
    // The press frame moves the image as well, so it appears at the pointer and not where the last
    // drag ended.
    if (Input::GetMouseButtonDown(0)) {
        img->SetEnabled(true);
        Move();
    } else if (Input::GetMouseButtonUp(0)) {
        img->SetEnabled(false);
    } else if (Input::GetMouseButton(0)) {
        Move();
    }
}

void MouseHand::Move() {
    using GameCore::Camera::CameraGUI;
    if (!CameraGUI::InstanceExists()) return;
    Engine::Camera* camera = CameraGUI::Instance()->cameraGUI();
    if (!camera) return;
    Engine::Vector3 pointer = Engine::Input::mousePosition();
    Engine::Vector3 world = camera->ScreenToWorldPoint(Engine::Vector3(pointer.x, pointer.y, 0));
    // Only x and y follow the pointer; the converted depth is replaced so that the image keeps its
    // original z.
    world.z = startPos.z;
    image->transform()->SetPosition(world);
}

}  // namespace Game::Scripts

// ---- build site trail ----

namespace Scenes::Flarnow::Scripts {

void BaseDebugTrail::Awake() {
    // The event is shared and can outlive this component, so OnDestroy has to remove the handler.
    GameCore::GameController::OnGameStateChangedEvent.Add(this, &BaseDebugTrail::OnStateChanged);
    auto* trail = gameObject()->AddComponent<Engine::TrailRenderer>();
    trail->widthMultiplier = 0.1f;
    trail->time = TrailTime;
    trailRenderer = trail;
}

void BaseDebugTrail::OnDestroy() {
    GameCore::GameController::OnGameStateChangedEvent.Remove(this, &BaseDebugTrail::OnStateChanged);
}

void BaseDebugTrail::OnStateChanged(GameCore::GameState state, const GameCore::StateArgs&) {
    // Clearing on TAP_TO_PLAY drops the points of the previous run, so the trail shows only what
    // follows.
    if (state == GameCore::GameState::TAP_TO_PLAY)
        if (auto* trail = trailRenderer.Get()) trail->Clear();
}

void BaseDebugTrail::SaveTrajectory() {
    auto* trail = trailRenderer.Get();
    if (!trail) return;
    // Each call creates a further child object, so lines saved earlier remain. The neutral local
    // transform set below aligns it with this object.
    Engine::GameObject* saved = Engine::GameObject::Create("Trajectory", transform());
    saved->transform()->SetLocalPosition(Engine::Vector3::Zero());
    saved->transform()->SetLocalRotation(Engine::Quaternion::Identity());
    saved->transform()->SetLocalScale(Engine::Vector3::One());
    saved->AddComponent<Engine::LineRenderer>()->SetPositions(trail->GetPositions());
}

}  // namespace Scenes::Flarnow::Scripts

// ---- camera panels ----

namespace {
GameCore::Camera::CameraGameplayBehaviour* FlightCamera() {
    return GameCore::Utils::FindObjectOfType<GameCore::Camera::CameraGameplayBehaviour>();
}
std::string Number(float value) { return Engine::Format("{0}", value); }
}  // namespace

void CamFlipDebug::OnEnable() {
    // Looked up again at each enabling, so a reopened panel does not depend on a camera found
    // earlier. The result may be null, hence the check in Flipped.
    cgb = FlightCamera();
    if (auto* t = flipToggle.Get()) t->onValueChanged.Add(this, &CamFlipDebug::Flipped);
}

void CamFlipDebug::OnDisable() {
    if (auto* t = flipToggle.Get()) t->onValueChanged.Remove(this, &CamFlipDebug::Flipped);
}

void CamFlipDebug::Flipped(bool on) {
    auto* camera = cgb.Get();
    if (!camera) return;
    // The yaw is set outright from the toggle, while the x offset is negated relative to its
    // present value: 3 becomes -3, and the next change makes it 3 again.
    camera->rotOffset.y = on ? -90.0f : 90.0f;
    camera->posOffset.x = -camera->posOffset.x;
}

void CamRotDebug::OnEnable() {
    cgb = FlightCamera();
    auto* camera = cgb.Get();
    if (!camera) return;
    if (auto* label = rotValue.Get()) label->SetText(Number(camera->rotOffset.x));
    // Update copies the slider into the camera every frame, so the slider has to start from the
    // camera's own offset, or opening the panel would change the view. Setting it without
    // notification keeps listeners quiet.
    if (auto* s = rotSlider.Get()) s->SetValueWithoutNotify(camera->rotOffset.x);
}

void CamRotDebug::Update() {
    auto* camera = cgb.Get();
    auto* s = rotSlider.Get();
    if (!camera || !s) return;
    // While the panel runs, the slider owns this offset: a value written elsewhere is overwritten
    // at the next Update.
    camera->rotOffset.x = s->value();
    if (auto* label = rotValue.Get()) label->SetText(Number(camera->rotOffset.x));
}

void CamScaleDebug::OnEnable() {
    cgb = FlightCamera();
    if (auto* camera = cgb.Get())
        if (auto* label = yValue.Get()) label->SetText(Number(camera->posOffset.y));
}

void CamScaleDebug::Update() {
    auto* camera = cgb.Get();
    auto* s = ySlider.Get();
    if (!camera || !s) return;
    camera->posOffset.y = s->value();
    if (auto* label = yValue.Get()) label->SetText(Number(camera->posOffset.y));
}

// ---- small tools ----

void DesiredStatsDebugButton::Awake() {
    if (auto* button = GetComponent<Engine::Button>())
        button->onClick.AddListener(Engine::Delegate<void()>(this, &DesiredStatsDebugButton::SetDesiredStats));
}

void DesiredStatsDebugButton::OnDestroy() {
    // Built from the same object and method as in Awake, which pairs this removal with the
    // listener added there.
    if (auto* button = GetComponent<Engine::Button>())
        button->onClick.RemoveListener(Engine::Delegate<void()>(this, &DesiredStatsDebugButton::SetDesiredStats));
}

void ObjectActivator::Update() {
    // An unassigned key is ruled out first. GetKeyDown reports only the frame in which the key
    // goes down, so holding it flips the target once.
    if (toggleKey == Engine::KeyCode::None || !Engine::Input::GetKeyDown(toggleKey)) return;
    if (auto* object = target.Get()) object->SetActive(!object->activeSelf());
}

void RigidBodyTests::Start() { rigidbody = GetComponent<Engine::Rigidbody>(); }

void RigidBodyTests::Update() {
    auto* body = rigidbody.Get();
    if (!body) return;
    if (!isStarted) {
        if (!Engine::Input::GetKeyDown(Engine::KeyCode::Space)) return;
        body->SetIsKinematic(false);
        isStarted = true;
        counter = 0;
        // Leaves before the timer runs, so the frame of the key press does not count towards the
        // test.
        return;
    }
    counter += Engine::Time::deltaTime();
    // Time is added in whole frames, so the test ends on the first frame at or past 1 s: with 0.3
    // s frames that is the fourth after the press, at 1.2 s.
    if (counter >= 1) {
        body->SetIsKinematic(true);
        isStarted = false;
    }
}

void RigidBodyTests::FixedUpdate() {
    auto* body = rigidbody.Get();
    auto* point = forcePoint.Get();
    // isStarted is switched by Update, so pushes are applied only during the span in which the
    // body is freed.
    if (!isStarted || !body || !point) return;
    // VelocityChange disregards mass, so this is a step in speed. With force 1, gravity 9.81 and a
    // 0.02 s step it is about 0.196 m/s, which adds up to about 9.8 m/s over one second. The step
    // length as a factor keeps that sum independent of the physics rate.
    float push = Engine::Time::fixedDeltaTime() * force * Engine::Physics::gravity().Magnitude();
    body->AddForceAtPosition(point->forward() * push, point->position(), Engine::ForceMode::VelocityChange);
}

namespace {
Zandrel::Scripts::Parts::EnginePart* BuiltEngine() {
    // Asked for on every use and not stored, so the panel works on the current build site's
    // engine. Null means there is no site or no engine part.
    auto* site = Scenes::Flarnow::Scripts::Base::Instance();
    return site ? site->BuildedParts().enginePart() : nullptr;
}
}  // namespace

void MaxSpeedDebug::OnEnable() {
    // Added here and removed in OnDisable as a pair; without the removal, each reopening would add
    // another listener and a tap would move the speed by several steps.
    if (auto* b = lessButton.Get()) b->onClick.AddListener(Engine::Delegate<void()>(this, &MaxSpeedDebug::LowerMaxSpeed));
    if (auto* b = moreButton.Get()) b->onClick.AddListener(Engine::Delegate<void()>(this, &MaxSpeedDebug::IncreaseMaxSpeed));
    Show();
}

void MaxSpeedDebug::OnDisable() {
    if (auto* b = lessButton.Get()) b->onClick.RemoveListener(Engine::Delegate<void()>(this, &MaxSpeedDebug::LowerMaxSpeed));
    if (auto* b = moreButton.Get())
        b->onClick.RemoveListener(Engine::Delegate<void()>(this, &MaxSpeedDebug::IncreaseMaxSpeed));
}

void MaxSpeedDebug::Show() {
    auto* engine = BuiltEngine();
    // Only the text is rounded: a maxSpeed of 27.6 reads 28, and one step down stores 22.6 and
    // reads 23. A dash means there is no engine.
    if (auto* label = speedValue.Get()) label->SetText(engine ? std::to_string(static_cast<int>(std::lround(engine->maxSpeed))) : "-");
}

void MaxSpeedDebug::LowerMaxSpeed() {
    // Changes the live part directly. Without an engine nothing is changed, and Show still brings
    // the label up to date.
    if (auto* engine = BuiltEngine()) engine->maxSpeed -= Step;
    Show();
}

void MaxSpeedDebug::IncreaseMaxSpeed() {
    if (auto* engine = BuiltEngine()) engine->maxSpeed += Step;
    Show();
}

namespace Gameplay {

void RegisterDebugTypes() {
    using Engine::TypeRegistry;
    using namespace GameplayUtils::Debug;
    // The strings are the names by which fields and methods are looked up, so they must keep
    // matching whatever refers to them even if a C++ member is renamed.
    TypeRegistry::Class<LoadLevel>("GameplayUtils.Debug.LoadLevel")
        .Base<Engine::MonoBehaviour>()
        .Field<&LoadLevel::worldIndex>("worldIndex")
        .Field<&LoadLevel::levelIndex>("levelIndex")
        .Field<&LoadLevel::worldLabel>("worldLabel")
        .Field<&LoadLevel::levelLabel>("levelLabel")
        .Field<&LoadLevel::window>("window")
        .Method<&LoadLevel::Toggle>("Toggle")
        .Method<&LoadLevel::NextWorld>("NextWorld")
        .Method<&LoadLevel::PreviousWorld>("PreviousWorld")
        .Method<&LoadLevel::NextLevel>("NextLevel")
        .Method<&LoadLevel::PreviousLevel>("PreviousLevel")
        .Method<&LoadLevel::Load>("Load");
    TypeRegistry::Class<LoadChunk>("GameplayUtils.Debug.LoadChunk")
        .Base<Engine::MonoBehaviour>()
        .Field<&LoadChunk::chunkIndex>("chunkIndex")
        .Field<&LoadChunk::chunkLabel>("chunkLabel")
        .Field<&LoadChunk::window>("window")
        .Method<&LoadChunk::Toggle>("Toggle")
        .Method<&LoadChunk::Next>("Next")
        .Method<&LoadChunk::Previous>("Previous")
        .Method<&LoadChunk::Load>("Load");
    // slider and text are not registered; Awake finds them among the children when they are empty.
    TypeRegistry::Class<DebugSliderField>("GameplayUtils.Debug.DebugSliderField")
        .Base<Engine::MonoBehaviour>()
        .Field<&DebugSliderField::min>("min")
        .Field<&DebugSliderField::max>("max")
        .Field<&DebugSliderField::textFormat>("textFormat");
    // trailRenderer is left out because Awake creates it.
    TypeRegistry::Class<Scenes::Flarnow::Scripts::BaseDebugTrail>("Scenes.Flarnow.Scripts.BaseDebugTrail")
        .Base<Engine::MonoBehaviour>()
        .Method<&Scenes::Flarnow::Scripts::BaseDebugTrail::SaveTrajectory>("SaveTrajectory");
    // cgb is left out here and in the next two camera panels, since OnEnable fills it.
    TypeRegistry::Class<CamFlipDebug>("CamFlipDebug")
        .Base<Engine::MonoBehaviour>()
        .Field<&CamFlipDebug::flipToggle>("flipToggle");
    TypeRegistry::Class<CamRotDebug>("CamRotDebug")
        .Base<Engine::MonoBehaviour>()
        .Field<&CamRotDebug::rotSlider>("rotSlider")
        .Field<&CamRotDebug::rotValue>("rotValue");
    TypeRegistry::Class<CamScaleDebug>("CamScaleDebug")
        .Base<Engine::MonoBehaviour>()
        .Field<&CamScaleDebug::ySlider>("ySlider")
        .Field<&CamScaleDebug::yValue>("yValue");
    TypeRegistry::Class<ShowInDebug>("GameplayUtils.Debug.ShowInDebug").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<Game::Scripts::MouseHand>("Game.Scripts.MouseHand")
        .Base<Engine::MonoBehaviour>()
        .Field<&Game::Scripts::MouseHand::image>("image");
    TypeRegistry::Class<DesiredStatsDebugButton>("DesiredStatsDebugButton")
        .Base<Engine::MonoBehaviour>()
        .Method<&DesiredStatsDebugButton::SetDesiredStats>("SetDesiredStats");
    TypeRegistry::Class<ObjectActivator>("ObjectActivator")
        .Base<Engine::MonoBehaviour>()
        .Field<&ObjectActivator::toggleKey>("toggleKey")
        .Field<&ObjectActivator::target>("target");
    TypeRegistry::Class<RigidBodyTests>("RigidBodyTests")
        .Base<Engine::MonoBehaviour>()
        .Field<&RigidBodyTests::forcePoint>("forcePoint")
        .Field<&RigidBodyTests::force>("force");
    TypeRegistry::Class<CenterOfMassGUI>("CenterOfMassGUI")
        .Base<Engine::MonoBehaviour>()
        .Field<&CenterOfMassGUI::rb>("rb");
    // Both step methods are callable by name, yet OnEnable already attaches them to the buttons;
    // wiring the same button to them again would move the speed twice per tap.
    TypeRegistry::Class<MaxSpeedDebug>("MaxSpeedDebug")
        .Base<Engine::MonoBehaviour>()
        .Field<&MaxSpeedDebug::lessButton>("lessButton")
        .Field<&MaxSpeedDebug::moreButton>("moreButton")
        .Field<&MaxSpeedDebug::speedValue>("speedValue")
        .Method<&MaxSpeedDebug::LowerMaxSpeed>("LowerMaxSpeed")
        .Method<&MaxSpeedDebug::IncreaseMaxSpeed>("IncreaseMaxSpeed");
}

}  // namespace Gameplay
