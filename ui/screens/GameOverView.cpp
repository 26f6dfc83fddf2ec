/*
 * Shows the result of a finished run: win or lose header, place, stars, and coins and time that
 * count up, plus the continue and repeat buttons. The result parts do not call each other; each
 * reads LevelStatistics when it is enabled, so the statistics must be final before the panel is
 * shown. Stars and numbers then animate on their own, the stars through a tween sequence and the
 * numbers through Update.
 */
#include "ui/screens/GameOverView.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/LevelBase.h"
#include "ui/windows/UiToolkit.h"

namespace Quarrow::Scripts::UI::GameOverView {

using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;
using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;

namespace {
// Places 1 to 3 win; 4 and above lose, and so does 0 or a negative place.
bool IsWinningPlace(int place) { return place >= 1 && place <= 3; }

}  // namespace

// ---- buttons ----

void ActionButton::Awake() {
    // The button is cached so that OnDestroy detaches from the same one. Without a Button
    // component the object simply gets no clicks.
    button = GetComponent<Engine::Button>();
    if (button) button->onClick.AddListener(Engine::Delegate<void()>(this, &ActionButton::Clicked));
}

void ActionButton::OnDestroy() {
    // The delegate is built from the same object and method as in Awake, which is what identifies
    // the listener to remove.
    if (button) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &ActionButton::Clicked));
}

// Undoes the lock that OnClicked sets, so the button works again on the next show.
void ContinueButton::OnEnable() {
    if (Engine::Button* b = GetButton()) b->SetInteractable(true);
}

// Locked before the level flow is called, so a quick second tap cannot continue twice.
void ContinueButton::OnClicked() {
    if (Engine::Button* b = GetButton()) b->SetInteractable(false);
    Game::LevelFlow::Continue();
}

void RepeatButton::OnEnable() {
    if (Engine::Button* b = GetButton()) b->SetInteractable(true);
}

// Locked first for the same reason as the continue button: one tap, one repeat.
void RepeatButton::OnClicked() {
    if (Engine::Button* b = GetButton()) b->SetInteractable(false);
    Game::LevelFlow::Repeat();
}

// ---- header, place, stars ----

void GameOverViewHeader::OnEnable() {
    const bool won = IsWinningPlace(LevelStatistics::PlayerPlace);
    if (winObject) winObject->SetActive(won);
    if (loseObject) loseObject->SetActive(!won);
}

// Gives the suffix alone; the caller puts the number in front, as in "2" + "nd". Numbers outside 1
// to 3, 0 included, get "th".
std::string GameOverViewPlace::GetTextForNumber(int number) {
    switch (number) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

void GameOverViewPlace::OnEnable() {
    const int place = LevelStatistics::PlayerPlace;
    const std::string text = std::to_string(place) + GetTextForNumber(place);
    for (auto& label : placeTexts)
        if (label) label->SetText(text);
}

void GameOverViewStars::OnEnable() {
    CacheParticles();
    DrawStars();
}

// Looks for each star's particles under the parent of its full image, including inactive objects.
// A system that is already set is kept, so later shows do not search again.
void GameOverViewStars::CacheParticles() {
    for (Star& star : stars) {
        if (star.particleSystem || !star.fullStar) continue;
        Engine::Transform* parent = star.fullStar->transform()->parent();
        if (parent) star.particleSystem = parent->gameObject()->GetComponentInChildren<Engine::ParticleSystem>(true);
    }
}

void GameOverViewStars::OnDestroy() { sequence.Kill(); }

// Sorts the stars into three groups: shown at once, flown in, or hidden. The completed test comes
// first, so a star that passes both tests is not animated. Killing the old sequence keeps a
// previous show from moving stars under the new one.
void GameOverViewStars::DrawStars() {
    sequence.Kill();
    sequence = Engine::Tweens::NewSequence();
    // The score the chunk held before this run: the run has already stored its place.
    storedScore = LevelStatistics::ScoreBeforeRun;
    runScore = LevelStatistics::Score();
    for (int i = 0; i < static_cast<int>(stars.size()); ++i) {
        Star& star = stars[i];
        if (!star.fullStar) continue;
        if (ShouldBeCompleted(i)) {
            star.fullStar->gameObject()->SetActive(true);
        } else if (ShouldBeAnimated(i)) {
            AddStarToSequence(star);
        } else {
            star.fullStar->gameObject()->SetActive(false);
        }
    }
}

// Places the star offset and at 15 times its size, then flies it to where it stood. Each star is
// appended after the one before, so three animated stars take 2.25 s in total.
void GameOverViewStars::AddStarToSequence(Star& star) {
    Engine::Transform* full = star.fullStar->transform();
    star.fullStar->gameObject()->SetActive(true);
    // Must be read before the offset below is applied, or the star would fly to its displaced
    // position.
    const Engine::Vector3 target = full->position();
    full->SetLocalPosition(full->localPosition() + Engine::Vector3(10, -50, 0));
    full->SetLocalScale(Engine::Vector3(15, 15, 15));
    // Copied into the callback because that runs after this call has returned; the reference is
    // tested again there.
    Engine::Ref<Engine::ParticleSystem> particles = star.particleSystem;
    sequence.Append(Engine::Tweens::Move(full, target, 0.75f).OnComplete([particles] {
        if (particles) particles->Play();
    }));
    sequence.Join(Engine::Tweens::Scale(full, 1.0f, 0.75f));
}

// ---- statistics ----

std::string LevelStatisticsView::FormatTime(double seconds) {
    // The small addition offsets binary rounding: 0.29 * 100 comes out just below 29, and a bare
    // floor would show 28 hundredths.
    const long hundredths = std::lround(std::floor(seconds * 100.0 + 1e-6));
    char text[32];
    // Minutes, seconds and hundredths: 83.45 s is 8345 hundredths and gives "01:23:45". Minutes
    // are not wrapped into hours, so 3600 s reads "60:00:00".
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
    return text;
}

// Falls back to the plain number when no main currency is available.
std::string LevelStatisticsView::CoinsText(int amount) const {
    return mainCurrency ? mainCurrency->GetFormattedString(amount) : std::to_string(amount);
}

// Restarts the count on every show and takes a snapshot of the totals, so later changes to the
// statistics do not disturb it. The race time is cut to whole seconds: 83.9 s counts up to
// "01:23:00".
void LevelStatisticsView::OnEnable() {
    timeCounter = 0;
    progress = 0;
    isAnimating = true;
    auto* currencies = GameCore::Currency::CurrencyController::Instance();
    mainCurrency = currencies ? currencies->mainCurrency.Get() : nullptr;
    levelCoins = LevelStatistics::CollectedCoins;
    raceTime = static_cast<int>(LevelStatistics::RaceTime());
    if (coinsValueText) coinsValueText->SetText(CoinsText(0));
    if (timeValueText) timeValueText->SetText("00:00:00");
}

void LevelStatisticsView::Update() {
    if (!isAnimating) return;
    // Requested on every frame of the count, and no longer once it has ended.
    if (!updateSound.empty()) GameCore::UI::Toolkit::PlaySound(updateSound);
    timeCounter += Engine::Time::deltaTime();
    // A duration of zero or less would make the division meaningless, so the totals are shown on
    // the first update.
    progress = animationDuration > 0 ? timeCounter / animationDuration : 1;
    // The last frame usually overshoots: 2.1 s of a 2 s count would give 1.05. Setting progress to
    // 1 before the final Draw makes the texts end on the exact totals.
    if (timeCounter > animationDuration) {
        isAnimating = false;
        progress = 1;
    }
    Draw();
}

void LevelStatisticsView::Draw() {
    // Rounds to the nearest coin, halves to even in the default rounding mode: 25 coins at
    // progress 0.5 is 12.5 and shows 12.
    if (coinsValueText) coinsValueText->SetText(CoinsText(static_cast<int>(std::nearbyint(levelCoins * progress))));
    if (timeValueText) timeValueText->SetText(FormatTime(raceTime * static_cast<double>(progress)));
}

}  // namespace Quarrow::Scripts::UI::GameOverView

namespace UI {

void GameOverView::OnShow() {
    if (!winSound.empty()) GameCore::UI::Toolkit::PlaySound(winSound);
}

// Registers the types under names that do not all follow their C++ namespaces: the shared prefix
// does not apply to LevelStatisticsView or GameOverView, whose full names are spelt out. OnShow is
// registered as a method so that it can be found by name.
void RegisterGameOverViewTypes() {
    using Engine::TypeRegistry;
    using namespace Quarrow::Scripts::UI::GameOverView;
    const std::string ns = "Quarrow.Scripts.UI.GameOverView.";
    TypeRegistry::Class<ActionButton>(ns + "ActionButton").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<ContinueButton>(ns + "ContinueButton").Base<ActionButton>();
    TypeRegistry::Class<RepeatButton>(ns + "RepeatButton").Base<ActionButton>();
    TypeRegistry::Class<GameOverViewHeader>(ns + "GameOverViewHeader")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameOverViewHeader::winObject>("winObject")
        .Field<&GameOverViewHeader::loseObject>("loseObject");
    TypeRegistry::Class<GameOverViewPlace>(ns + "GameOverViewPlace")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameOverViewPlace::placeTexts>("placeTexts");
    // A plain value type without a base, registered ahead of the class whose stars field holds it.
    TypeRegistry::Class<GameOverViewStars::Star>(ns + "GameOverViewStars.Star")
        .Field<&GameOverViewStars::Star::fullStar>("fullStar")
        .Field<&GameOverViewStars::Star::emptyStar>("emptyStar")
        .Field<&GameOverViewStars::Star::particleSystem>("particleSystem");
    TypeRegistry::Class<GameOverViewStars>(ns + "GameOverViewStars")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameOverViewStars::stars>("stars");
    TypeRegistry::Class<LevelStatisticsView>("GamePlay.GameUI.LevelStatisticsView")
        .Base<Engine::MonoBehaviour>()
        .Field<&LevelStatisticsView::animationDuration>("animationDuration")
        .Field<&LevelStatisticsView::coinsValueText>("coinsValueText")
        .Field<&LevelStatisticsView::timeValueText>("timeValueText")
        .Field<&LevelStatisticsView::updateSound>("updateSound");
    TypeRegistry::Class<GameOverView>("UI.GameOverView")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameOverView::winSound>("winSound")
        .Field<&GameOverView::looseSound>("looseSound")
        .Method<&GameOverView::OnShow>("OnShow");
}

}  // namespace UI
