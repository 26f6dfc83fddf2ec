/*
 * Runs the objectives of a chunk from launch to completion and points an arrow at them. An
 * objective registers with the controller when enabled and with the arrow at the launch. Each
 * frame the reach objective turns the hero's distance into progress, and the base class then
 * checks whether progress has reached 1. If so, it saves the flag, raises the designer event and
 * tells the controller, which stops the level once the mean progress is 1. A reset is needed
 * before an objective can complete or fail again.
 */
#include "gameplay/progression/Achievements.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "game_framework/UserData/DataManager.h"
#include "game_framework/UserData/UserDataValues.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/LevelGoal.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/LevelBase.h"

namespace Scenes::Flarnow::Scripts::Hero {

namespace {
std::vector<Engine::Ref<HeroPlayer>>& EnabledHeroes() {
    // Built on first use and shared by the heroes' enable and disable hooks.
    static std::vector<Engine::Ref<HeroPlayer>> heroes;
    return heroes;
}
}  // namespace

HeroPlayer* HeroPlayer::Instance() {
    auto& heroes = EnabledHeroes();
    std::erase_if(heroes, [](const Engine::Ref<HeroPlayer>& h) { return !h; });
    // Searched from the back, where the hero enabled last stands. If no entry is active, the scene
    // is searched instead.
    for (auto it = heroes.rbegin(); it != heroes.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return it->Get();
    return GameCore::Utils::FindObjectOfType<HeroPlayer>();
}

void HeroPlayer::OnEnable() {
    auto& heroes = EnabledHeroes();
    // Removing its own old entry first moves a re-enabled hero to the back: with A, B in the list,
    // enabling A again gives B, A.
    std::erase_if(heroes, [this](const Engine::Ref<HeroPlayer>& h) { return !h || h.Get() == this; });
    heroes.push_back(this);
}

void HeroPlayer::OnDisable() {
    std::erase_if(EnabledHeroes(), [this](const Engine::Ref<HeroPlayer>& h) { return !h || h.Get() == this; });
}

}  // namespace Scenes::Flarnow::Scripts::Hero

namespace Scenes::Flarnow::Scripts::Achievements {

using GameCore::Utils::UserData::UserDataBool;
using GameCore::Utils::UserData::UserDataManager;

// ---- AchievementType ----

std::string AchievementType::dataName(int world, int level, int chunk) const {
    // The separators keep keys apart: without them world 1, level 11 and world 11, level 1 would
    // give the same digits.
    return name() + "_" + std::to_string(world) + "_" + std::to_string(level) + "_" + std::to_string(chunk);
}

bool AchievementType::IsCompleted(int world, int level, int chunk) {
    return UserDataBool(dataName(world, level, chunk), UserDataManager::Instance(), false).Value();
}

void AchievementType::SetCompleted(int world, int level, int chunk, bool value) {
    boundKey = dataName(world, level, chunk);
    UserDataBool(boundKey, UserDataManager::Instance(), false).SetValue(value);
}

// ---- AchievementBase ----

namespace {
struct Indices {
    int world = 0, level = 0, chunk = 0;
};
// An index stays 0 when its singleton is absent. Reading and saving the flag both go through here,
// so they build the same key for the same position.
Indices CurrentIndices() {
    Indices i;
    if (auto* worlds = World::WorldsConfigs::Instance()) {
        i.world = worlds->CurrentWorldIndex();
        i.level = worlds->CurrentLevelIndex();
    }
    if (auto* chunks = LevelChunks::LevelChunksController::Instance()) i.chunk = chunks->CurrentChunk();
    return i;
}
}  // namespace

bool AchievementBase::IsCompleted() {
    if (!type) return false;
    Indices i = CurrentIndices();
    return type->IsCompleted(i.world, i.level, i.chunk);
}

bool AchievementBase::ActiveAndEnabled() const { return isActiveAndEnabled(); }

void AchievementBase::LeaveArrow() {
    if (!useNavigationArrow) return;
    if (TargetArrow* arrow = TargetArrow::Instance()) arrow->UnRegisterTarget(this);
}

void AchievementBase::StartElement() {
    if (!ActiveAndEnabled()) return;
    running = true;
    if (useNavigationArrow)
        if (TargetArrow* arrow = TargetArrow::Instance()) arrow->RegisterTarget(this);
}

void AchievementBase::UpdateTime(float) {
    // The flag lets completion through once per reset, though progress stays at 1 on later frames.
    if (!ActiveAndEnabled() || eventStatePropageted || progress < 1) return;
    LeaveArrow();
    // Set before any listener runs, because the controller may stop the level from inside
    // onCompleted and StopElement must then find the outcome already decided.
    eventStatePropageted = true;
    // The flag is saved first, then the designer listeners run, and the controller comes last
    // since it may end the run.
    InternalCompleted();
    OnCompleted.Invoke();
    onCompleted.Invoke(this);
}

void AchievementBase::StopElement() {
    if (!ActiveAndEnabled()) return;
    LeaveArrow();
    // The stop at the start of a restart, with no launch since the last reset, fails nothing.
    if (running && !eventStatePropageted && progress < 1) {
        // Marks the outcome as decided, so a second stop before the reset raises no second
        // failure.
        eventStatePropageted = true;
        OnFailed.Invoke();
    }
    running = false;
}

void AchievementBase::ResetElement() {
    if (!ActiveAndEnabled()) return;
    OnReseted.Invoke();
    eventStatePropageted = false;
    progress = 0;
    running = false;
}

void AchievementBase::InitElement(Game::LevelBase*) {}

void AchievementBase::InternalCompleted() {
    if (!type) return;
    Indices i = CurrentIndices();
    type->SetCompleted(i.world, i.level, i.chunk, true);
}

void AchievementBase::OnStepCompleted() {
    if (icon) icon->ShowStepCompleted();
}

void AchievementBase::OnInit() { InitElement(Game::LevelBase::instance()); }

void AchievementBase::OnEnable() {
    if (auto* controller = AchievementsController::Instance()) controller->RegisterAchievement(this);
}

void AchievementBase::OnDisable() {
    LeaveArrow();
    if (AchievementsController::InstanceExists())
        if (auto* controller = AchievementsController::Instance()) controller->UnregisterAchievement(this);
}

void AchievementBase::OnDestroy() {
    // The arrow keeps plain pointers, so a destroyed objective must leave its list. This does not
    // depend on useNavigationArrow, which may have changed since the launch; removing an unlisted
    // target does nothing.
    if (TargetArrow::InstanceExists())
        if (TargetArrow* arrow = TargetArrow::Instance()) arrow->UnRegisterTarget(this);
}

// ---- ReachMetaAchievement ----

float ReachMetaAchievement::ReachProgress(const Engine::Vector3& hero, const Engine::Vector3& objective,
                                          float startDistance) {
    // Written as a negation so that NaN is caught along with zero and negative distances.
    if (!(startDistance > 0)) return 0;
    // With a start distance of 40, standing 10 away gives 0.75. Standing 50 away gives -0.25,
    // which the clamp below turns into 0.
    const float p = 1.0f - Engine::Vector3::Distance(hero, objective) / startDistance;
    if (!std::isfinite(p)) return 0;
    return std::clamp(p, 0.0f, 1.0f);
}

void ReachMetaAchievement::InitElement(Game::LevelBase* level) {
    AchievementBase::InitElement(level);
    if (!metaTrigger) metaTrigger = GetComponentInChildren<LevelChunks::MetaTrigger>(true);
}

void ReachMetaAchievement::StartElement() {
    AchievementBase::StartElement();
    // The way from where the pilot stands at the launch: a chunk far from the
    // world's origin would otherwise start its objective well past 0.
    auto* hero = Hero::HeroPlayer::Instance();
    startDistance = hero ? Engine::Vector3::Distance(hero->transform()->position(), transform()->position())
                         : transform()->position().Magnitude();
    // The subscription lasts until the reset, so a second launch without one must not add the
    // listener twice.
    if (metaTrigger && !subscribed) {
        metaTrigger->onCompleted.AddListener(Engine::Delegate<void()>(this, &ReachMetaAchievement::OnReachedMeta));
        subscribed = true;
    }
}

void ReachMetaAchievement::UpdateTime(float time) {
    // Once the goal is reached the distance is no longer measured, or moving on past the objective
    // would lower progress again.
    if (!reachedMeta)
        if (auto* hero = Hero::HeroPlayer::Instance())
            progress = ReachProgress(hero->transform()->position(), transform()->position(), startDistance);
    // The base comes last so that it judges this frame's progress.
    AchievementBase::UpdateTime(time);
}

// Only records the result and updates the icon. Saving and the completion events follow at the
// next UpdateTime.
void ReachMetaAchievement::OnReachedMeta() {
    OnStepCompleted();
    reachedMeta = true;
    progress = 1;
}

void ReachMetaAchievement::Unsubscribe() {
    if (subscribed && metaTrigger)
        metaTrigger->onCompleted.RemoveListener(Engine::Delegate<void()>(this, &ReachMetaAchievement::OnReachedMeta));
    // Cleared even if the trigger is gone, so that the next launch can subscribe afresh.
    subscribed = false;
}

void ReachMetaAchievement::ResetElement() {
    AchievementBase::ResetElement();
    // Must be reset along with progress: if it stayed true, UpdateTime would skip measuring and
    // progress would remain 0.
    reachedMeta = false;
    Unsubscribe();
}

void ReachMetaAchievement::OnDestroy() {
    Unsubscribe();
    AchievementBase::OnDestroy();
}

// ---- AchievementsController ----

void AchievementsController::RegisterAchievement(AchievementBase* achievement) {
    if (!achievement) return;
    // A second entry would count the objective twice in the mean and subscribe the handler twice.
    for (auto& a : achievements)
        if (a.Get() == achievement) return;
    achievements.push_back(achievement);
    achievement->onCompleted.Add(Engine::Delegate<void(AchievementBase*)>(this, &AchievementsController::OnAchievementCompleted));
}

void AchievementsController::UnregisterAchievement(AchievementBase* achievement) {
    auto it = std::find_if(achievements.begin(), achievements.end(),
                           [achievement](const Engine::Ref<AchievementBase>& a) { return a.Get() == achievement; });
    if (it == achievements.end()) return;
    achievements.erase(it);
    // The delegate is built from the same object and method as in RegisterAchievement, so that it
    // matches the one added there.
    achievement->onCompleted.Remove(Engine::Delegate<void(AchievementBase*)>(this, &AchievementsController::OnAchievementCompleted));
}

std::vector<AchievementBase*> AchievementsController::Achievements() const {
    std::vector<AchievementBase*> out;
    // References that have become empty are skipped, so they affect neither the count nor the
    // mean.
    for (auto& a : achievements)
        if (a) out.push_back(a.Get());
    return out;
}

int AchievementsController::Count() const { return static_cast<int>(Achievements().size()); }

float AchievementsController::Progress() const {
    auto list = Achievements();
    if (list.empty()) return 0;
    float sum = 0;
    for (auto* a : list) sum += a->Progress();
    return sum / static_cast<float>(list.size());
}

int AchievementsController::Reward() const {
    // Progress of 0.5 and 1 gives a mean of 0.75, and 0.75 × 2 × 100 = 150.
    const float value = Engine::Mathf::Round(Progress() * static_cast<float>(Count()) * 100.0f);
    // Converting a NaN or infinite float to int is undefined, hence the check.
    return std::isfinite(value) ? static_cast<int>(value) : 0;
}

bool AchievementsController::AnyCompleted() const {
    for (auto* a : Achievements())
        if (a->Progress() >= 1) return true;
    return false;
}

// The count is tested so that a scene without objectives is not complete. With progress capped at
// 1, the mean reaches 1 only when no objective lags: 1 and 0.5 give 0.75.
bool AchievementsController::IsAllCompleted() const { return Count() > 0 && Progress() >= 1; }

void AchievementsController::OnAchievementCompleted(AchievementBase* achievement) {
    // Listeners hear of the objective before the level may be stopped.
    AchievementCompleted.Invoke(achievement);
    if (IsAllCompleted())
        if (Game::LevelBase* level = Game::LevelBase::instance()) level->StopLevel();
}

void AchievementsController::OnDestroy() {
    // Objectives may outlive the controller, and their events hold delegates to it.
    for (auto& a : achievements)
        if (a)
            a->onCompleted.Remove(
                Engine::Delegate<void(AchievementBase*)>(this, &AchievementsController::OnAchievementCompleted));
    achievements.clear();
    SceneSingleton::OnDestroy();
}

}  // namespace Scenes::Flarnow::Scripts::Achievements

namespace Scenes::Flarnow::Scripts {

void TargetArrow::RegisterTarget(IArrowTargetPosition* target) {
    // Refusing duplicates means that one UnRegisterTarget is enough to remove a target.
    if (!target || std::find(targets.begin(), targets.end(), target) != targets.end()) return;
    targets.push_back(target);
    haveTargets = true;
}

void TargetArrow::UnRegisterTarget(IArrowTargetPosition* target) {
    auto it = std::find(targets.begin(), targets.end(), target);
    if (it == targets.end()) return;
    targets.erase(it);
    if (targets.empty()) haveTargets = false;
}

IArrowTargetPosition* TargetArrow::FindNearestTarget() const {
    IArrowTargetPosition* best = nullptr;
    float bestDistance = 0;
    const Engine::Vector3 at = transform()->position();
    for (IArrowTargetPosition* target : targets) {
        const float d = Engine::Vector3::Distance(at, target->TargetPosition());
        // The test for null takes the first target whatever its distance, as bestDistance starts
        // at 0.
        if (!best || d < bestDistance) {
            best = target;
            bestDistance = d;
        }
    }
    return best;
}

void TargetArrow::OnLevelStart() {
    // haveTargets is read once here; a target registered later in the run does not switch the
    // content on.
    if (content) content->SetActive(haveTargets);
}

void TargetArrow::OnLevelStop() {
    if (content) content->SetActive(false);
}

void TargetArrow::OnLevelReset() {
    if (content) content->SetActive(false);
}

void TargetArrow::OnLevelUpdate(float) {
    // Without targets the arrow keeps its last direction.
    if (!haveTargets) return;
    if (IArrowTargetPosition* target = FindNearestTarget()) transform()->LookAt(target->TargetPosition());
}

}  // namespace Scenes::Flarnow::Scripts
