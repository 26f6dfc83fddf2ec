/*
 * Drives a level's chunks through the level runner's hooks and turns each run into a finishing
 * place. OnLevelReset leaves one chunk active and moves the build site to it, OnLevelStart notes
 * the run's start and listens to the chunk's goal, and OnLevelStop works out progress and place,
 * stores them and counts a pass. The stored chunk index is clamped whenever the current chunk is
 * looked up, so a lookup may also write. LevelStatistics holds the last run's result in static
 * members, which stay readable until another run stops or the runtime resets.
 */
#include "gameplay/progression/LevelChunks.h"

#include <cctype>

#include "core_services/Localization/GameLocalization.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "game_framework/cameras/GameStateCamera.h"
#include "game_framework/toolbox/Currency.h"
#include "gameplay/progression/LevelGoal.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/Part.h"
#include "engine/physics/Rigidbody.h"

namespace Scenes::Flarnow::Scripts::LevelChunks {

using GameCore::Utils::UserData::UserDataInt;
using GameCore::Utils::UserData::UserDataManager;
using World::ProgressionEvents;

namespace {

struct StaticState {
    int pendingOverride = -1;
    std::optional<UserDataInt> totalChunkCompleteCount;
};

StaticState& Statics() {
    static StaticState state;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&state, nullptr, [] {
            state = StaticState{};
            LevelStatistics::CollectedCoins = 0;
            LevelStatistics::PlayerPlace = 0;
            LevelStatistics::Progress = 0;
            LevelStatistics::GoalReached = false;
            // BeginRun calls Statics again; that does no harm, since hooked is already true and
            // the delegate is not added twice.
            LevelStatistics::BeginRun();
        }));
    }
    return state;
}

UserDataInt& TotalCount() {
    auto& statics = Statics();
    if (!statics.totalChunkCompleteCount)
        statics.totalChunkCompleteCount.emplace(LevelChunksController::TotalChunkCompleteCountKey,
                                                UserDataManager::Instance(), 0);
    return *statics.totalChunkCompleteCount;
}

/// Lower case of the ASCII letters; other bytes unchanged.
std::string Lower(std::string text) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int PlaceKeyValue(const std::string& assetName) {
    return UserDataManager::Instance().LoadInt(assetName + "_place", 0);
}

}  // namespace

// ---- ChunkSettings ------------------------------------------------------------

std::string ChunkSettings::LocalizedTitle() const {
    std::string lower = Lower(title);
    static const std::string word = "level";
    if (lower.find(word) == std::string::npos) return title;
    const std::string translated = GameCore::Localization::LocalizationController::GetString(word);
    std::string out;
    size_t from = 0;
    // Each match is replaced and the search goes on behind it. With the translation Nivel, the
    // title Level 3 matches at 0, from becomes 5, and the tail makes it Nivel 3. The translation
    // keeps its own case, while the text around it is lower case.
    for (size_t at; (at = lower.find(word, from)) != std::string::npos; from = at + word.size())
        out += lower.substr(from, at - from) + translated;
    return out + lower.substr(from);
}

int ChunkSettings::Place() const { return PlaceKeyValue(name()); }

int ChunkSettings::Score() const {
    int place = Place();
    // Place 1 gives 3, place 2 gives 2 and place 3 gives 1; a missing or out-of-range place gives
    // 0.
    return place >= 1 && place <= 3 ? 4 - place : 0;
}

bool ChunkSettings::IsCompleted() const {
    int place = Place();
    return place >= 1 && place <= 3;
}

int ChunkSettings::BestScore() {
    if (!currentScore) currentScore.emplace(name() + "_score", UserDataManager::Instance(), 0);
    return currentScore->Value();
}

void ChunkSettings::Complete(int score) {
    // BestScore also creates currentScore, so it must run before the dereference. An equal score
    // writes nothing: after a first pass stored 2, another pass with 2 changes nothing.
    if (score > BestScore()) currentScore->SetValue(score);
}

void ChunkSettings::RecordPlace(int place) {
    if (place < 1 || place > 3) return;
    int stored = Place();
    // A smaller place is better. With 3 stored, a 2 is written; with 1 stored, a 2 is ignored. A
    // stored 0 means no place yet and gives way to any valid one.
    if (stored >= 1 && stored <= place) return;
    UserDataInt value(name() + "_place", UserDataManager::Instance(), 0);
    value.SetValue(place);
}

// ---- LevelChunk ---------------------------------------------------------------

void LevelChunk::OnEnter() {
    // The content is moved before the chunk is activated, so it is already in position when the
    // chunk's objects come on. Without a container the chunk is still activated.
    if (ContentContainer* content = ContentContainer::Instance())
        content->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    else
        Engine::Debug::LogWarning("LevelChunk '" + ObjectName() + "': the scene has no ContentContainer");
    gameObject()->SetActive(true);
}

void LevelChunk::OnExit() { gameObject()->SetActive(false); }

void LevelChunk::OnWin() {
    // Stored before the event, so listeners of completed read the new best score.
    if (settings) settings->Complete(ChunkSettings::PassScore);
    completed.Invoke();
}

ChunkEndPoint* LevelChunk::endPoint() {
    // This tests whether a lookup was made, not its result: the optional is unset before the first
    // search and holds false after one that found nothing, so a chunk without an end point is
    // searched once.
    if (!haveEndPoint_) {
        endPoint_ = gameObject()->GetComponentInChildren<ChunkEndPoint>(true);
        haveEndPoint_ = static_cast<bool>(endPoint_);
    }
    return endPoint_.Get();
}

bool LevelChunk::haveEndPoint() {
    // Fills haveEndPoint_, which makes the dereference below valid.
    endPoint();
    return *haveEndPoint_;
}

// ---- LevelChunksController ----------------------------------------------------

Engine::Event<int> LevelChunksController::OnChunkChanged;
Engine::Event<int> LevelChunksController::OnChunkSetup;

int LevelChunksController::TotalChunkCompleteCount() { return TotalCount().Value(); }
void LevelChunksController::SetTotalChunkCompleteCount(int value) { TotalCount().SetValue(value); }
void LevelChunksController::SetCurrentChunk(int index) { Statics().pendingOverride = index; }
int LevelChunksController::PendingChunkOverride() { return Statics().pendingOverride; }

std::string LevelChunksController::ChunkKey() const {
    World::WorldsConfigs* worlds = World::WorldsConfigs::Instance();
    World::WorldConfig* world = worlds ? worlds->CurrentWorld() : nullptr;
    std::string prefix = world ? world->DataName() : std::string();
    // The three names are joined without separators, and without a world the key starts at the
    // scene name. Renaming the scene or this object therefore loses the stored index.
    return prefix + Engine::Scene(gameObject()->scene()).name() + ObjectName();
}

UserDataInt& LevelChunksController::ChunkValue() {
    if (!currentChunk) {
        currentChunk.emplace(ChunkKey(), UserDataManager::Instance(), 0);
        // The handler captures nothing and raises a static event, so it holds no pointer to this
        // controller.
        currentChunk->OnValueChanged = [](int value) { OnChunkChanged.Invoke(value); };
    }
    return *currentChunk;
}

int LevelChunksController::CurrentChunk() { return ChunkValue().Value(); }
void LevelChunksController::SetStoredChunk(int index) { ChunkValue().SetValue(index); }

int LevelChunksController::ChunksCount() {
    if (chunks.empty()) GatherChunks();
    return static_cast<int>(chunks.size());
}

void LevelChunksController::GatherChunks() {
    chunks.clear();
    chunks.reserve(8);
    for (LevelChunk* chunk : GetComponentsInChildren<LevelChunk>()) chunks.emplace_back(chunk);
}

// Brings the stored index into range and returns it, or -1 without chunks. With 3 chunks, a stored
// 5 becomes 2 and a stored -4 becomes 0, and the corrected value is written back.
int LevelChunksController::ClampStoredIndex() {
    int count = ChunksCount();
    if (count == 0) return -1;
    if (CurrentChunk() < 0) SetStoredChunk(0);
    if (CurrentChunk() >= count) SetStoredChunk(count - 1);
    return CurrentChunk();
}

LevelChunk* LevelChunksController::GetCurrentChunk() {
    int index = ClampStoredIndex();
    if (index < 0) {
        Engine::Debug::LogError("LevelChunksController '" + ObjectName() + "' has no active chunks");
        return nullptr;
    }
    return chunks[static_cast<size_t>(index)].Get();
}

void LevelChunksController::SetupCurrentChunk() {
    LevelChunk* chunk = GetCurrentChunk();
    if (!chunk) return;
    // Read after GetCurrentChunk, which may have corrected the stored index; read earlier, the
    // events could carry an index out of range.
    int index = CurrentChunk();
    ProgressionEvents::CheckpointStart().Invoke(index);
    chunk->OnEnter();
    if (Base* site = Base::Instance()) {
        // The chunk's start becomes the site's default pose first, and restoring the default then
        // moves the site there.
        site->SetDefaultPositionAndRotation(chunk->transform()->position(), chunk->transform()->rotation());
        site->RestoreDefaultPositionAndRotation();
    }
    if (auto* cameras = GameCore::Camera::CameraPerStateGroup::Instance()) cameras->RefreshCameras();
    OnChunkSetup.Invoke(index);
}

// Leaves the stored index alone: counting a pass does not move on to the next chunk. The total is
// raised before both events, so their listeners read the new count.
void LevelChunksController::ChunkCompleted() {
    LevelChunk* chunk = GetCurrentChunk();
    if (!chunk) return;
    chunk->OnWin();
    SetTotalChunkCompleteCount(TotalChunkCompleteCount() + 1);
    ProgressionEvents::CheckpointComplete().Invoke(CurrentChunk());
    OnChunkSuccessfulPassed.Invoke();
}

void LevelChunksController::ClearData() {
    currentChunk.emplace(ChunkKey(), UserDataManager::Instance(), 0);
    currentChunk->SetValue(0);
}

void LevelChunksController::OnInit() {
    auto& statics = Statics();
    if (statics.pendingOverride >= 0) {
        // The override is stored unchecked and clamped at the next GetCurrentChunk. Setting it
        // back to -1 makes it count for one level scene.
        SetStoredChunk(statics.pendingOverride);
        statics.pendingOverride = -1;
    }
    GatherChunks();
}

void LevelChunksController::OnLevelStart() {
    LevelStatistics::BeginRun();
    // Drops the listener of an earlier run first, so a second start without a stop between them
    // cannot leave two subscriptions.
    Unsubscribe();
    runOn = true;
    goalReached = false;
    Base* site = Base::Instance();
    runStart = site ? site->transform()->position() : transform()->position();
    goal = CurrentGoal();
    if (goal) goal->onCompleted.AddListener(Engine::Delegate<void()>(this, &LevelChunksController::GoalReached));
}

void LevelChunksController::OnDestroy() {
    // The goal's delegate holds this controller's pointer, so it has to be removed before the
    // controller goes away.
    Unsubscribe();
    SceneSingleton<LevelChunksController>::OnDestroy();
}

void LevelChunksController::GoalReached() {
    if (runOn) goalReached = true;
}

void LevelChunksController::Unsubscribe() {
    if (goal) goal->onCompleted.RemoveListener(Engine::Delegate<void()>(this, &LevelChunksController::GoalReached));
    // With the reference emptied, a repeated call does nothing, which lets start, stop and destroy
    // all call this freely.
    goal.Reset();
}

MetaTrigger* LevelChunksController::CurrentGoal() {
    // Checked first because GetCurrentChunk logs an error for a level without chunks, and here
    // that case just means no goal.
    if (ChunksCount() == 0) return nullptr;
    LevelChunk* chunk = GetCurrentChunk();
    return chunk ? chunk->GetComponentInChildren<MetaTrigger>(true) : nullptr;
}

std::optional<Engine::Vector3> LevelChunksController::VehiclePosition() {
    Base* site = Base::Instance();
    if (!site) return std::nullopt;
    if (Parts::BasePart* root = site->GetBasePart()) {
        // The root piece's body is preferred over its transform; before a vehicle has a root
        // piece, the build site stands in for it.
        if (Engine::Rigidbody* body = root->ChildRigidbody()) return body->position();
        return root->transform()->position();
    }
    return site->transform()->position();
}

float LevelChunksController::RunProgress() {
    if (!runOn || !goal) return 0;
    std::optional<Engine::Vector3> at = VehiclePosition();
    if (!at) return 0;
    return LevelStatistics::CourseProgress(runStart, goal->transform()->position(), *at);
}

void LevelChunksController::OnLevelReset() {
    // Applied before SetupCurrentChunk, so the chunk asked for is the one entered below.
    if (chunkAtNextReset) {
        SetStoredChunk(*chunkAtNextReset);
        chunkAtNextReset.reset();
    }
    // All chunks are switched off before the current one is entered, which leaves a single active
    // chunk whichever was active before.
    for (auto& chunk : chunks)
        if (chunk) chunk->OnExit();
    SetupCurrentChunk();
}

void LevelChunksController::OnLevelStop() {
    Game::LevelBase* level = Game::LevelBase::instance();
    // The stop at the start of a restart ends no run: it writes no place.
    if (runOn && !(level && level->IsRestarting())) {
        LevelStatistics::GoalReached = goalReached;
        LevelChunk* current = ChunksCount() > 0 ? GetCurrentChunk() : nullptr;
        // Has to be read before RecordPlace below may overwrite the stored place. With place 3
        // stored and a run finishing second, this keeps 1 while the chunk's score becomes 2.
        LevelStatistics::ScoreBeforeRun = current && current->settings ? current->settings->Score() : 0;
        LevelStatistics::Progress = goalReached ? 1.0f : RunProgress();
        LevelStatistics::PlayerPlace = LevelStatistics::PlaceFor(goalReached, LevelStatistics::Progress);
        LevelChunk* chunk = ChunksCount() > 0 ? GetCurrentChunk() : nullptr;
        if (chunk && chunk->settings) chunk->settings->RecordPlace(LevelStatistics::PlayerPlace);
    }
    // Cleared only after the result is worked out, because RunProgress returns 0 once runOn is
    // false or the goal is dropped.
    runOn = false;
    goalReached = false;
    Unsubscribe();
    // Runs at every stop, including lost runs and the stop that begins a restart.
    ChunkCompleted();
}

// ---- LevelStatistics ----------------------------------------------------------

int LevelStatistics::CollectedCoins = 0;
int LevelStatistics::PlayerPlace = 0;
float LevelStatistics::Progress = 0;
bool LevelStatistics::GoalReached = false;
int LevelStatistics::ScoreBeforeRun = 0;
bool LevelStatistics::consumed = false;

// Tests the higher limit first: 0.7 gives place 2, 0.5 gives 3 and 0.2 gives 0. Reaching the goal
// wins over any progress value.
int LevelStatistics::PlaceFor(bool goalReached, float progress) {
    if (goalReached) return 1;
    if (progress >= 2.0f / 3.0f) return 2;
    if (progress >= 1.0f / 3.0f) return 3;
    return 0;
}

float LevelStatistics::CourseProgress(const Engine::Vector3& start, const Engine::Vector3& goal,
                                      const Engine::Vector3& at) {
    // A vehicle that went past the goal along the ground (over it, or beside
    // it) has no way left to go: it covered the whole way without touching it.
    const Engine::Vector3 way(goal.x - start.x, 0, goal.z - start.z);
    const Engine::Vector3 covered(at.x - start.x, 0, at.z - start.z);
    const float wayLength = way.SqrMagnitude();
    // The dot product reaches the squared length once the vehicle's ground position, projected
    // onto the way, is at or past the goal. From (0,0,0) to (0,0,100), a vehicle at (5,0,110)
    // gives 11000 against 10000, so 1; by distance alone it would get about 0.89. The lower limit
    // skips a goal almost straight above or below the start, where the test says nothing.
    if (wayLength > 1e-4f && Engine::Vector3::Dot(covered, way) >= wayLength) return 1.0f;
    const float full = Engine::Vector3::Distance(start, goal);
    // Guards the division when start and goal coincide; written this way it also catches a NaN
    // distance.
    if (!(full > 0)) return 0;
    const float progress = 1.0f - Engine::Vector3::Distance(at, goal) / full;
    // With a full distance of 100, being 30 away gives 0.7, while 120 away gives -0.2, which
    // becomes 0. A NaN fails the first comparison and also gives 0.
    return progress > 0 ? (progress < 1 ? progress : 1.0f) : 0.0f;
}

float LevelStatistics::RaceTime() {
    Game::LevelBase* level = Game::LevelBase::instance();
    return level ? level->PlayTime() : 0.0f;
}

int LevelStatistics::Score() { return PlayerPlace >= 1 && PlayerPlace <= 3 ? 4 - PlayerPlace : 0; }

bool LevelStatistics::IsPlayerWon() { return PlayerPlace >= 1 && PlayerPlace <= 3; }

int LevelStatistics::Consume(int multiplier) {
    if (consumed) return 0;
    // Set before the amount is known, so a run without coins counts as consumed too.
    consumed = true;
    // Widened before multiplying so a large multiplier cannot overflow, then capped to the int
    // that Add receives. 12 coins at 50 with a multiplier of 2 credit 1200.
    long long amount = static_cast<long long>(TotalReward()) * multiplier;
    if (amount <= 0) return 0;
    if (amount > INT32_MAX) amount = INT32_MAX;
    auto* controller = GameCore::Currency::CurrencyController::Instance();
    if (!controller || !controller->mainCurrency) {
        Engine::Debug::LogError("LevelStatistics: no main currency to credit the coin reward to");
        return 0;
    }
    controller->mainCurrency->Add(static_cast<int>(amount));
    return static_cast<int>(amount);
}

void LevelStatistics::BeginRun() {
    // Called for its side effect: it makes sure the runtime reset hook is registered before the
    // counters are used.
    Statics();
    CollectedCoins = 0;
    consumed = false;
}

}  // namespace Scenes::Flarnow::Scripts::LevelChunks
