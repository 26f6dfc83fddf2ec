/*
 * Plays the game by injecting touches from a Tick run at the end of each frame. Tick finishes a
 * swipe or tap in progress first, then steers during flight, and otherwise, once the pause after
 * the last touch is over, looks for one thing to press: windows in front come before the screen of
 * the current game state. Targets are found by searching the loaded scenes for components and
 * testing whether they can be pressed. One finger serves taps, swipes and the joystick, so each
 * gesture has to end before another begins.
 */
#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/EventSystem.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game_framework/GameController.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "ui/map/Crates.h"
#include "ui/map/CratesView.h"
#include "ui/helpers/ScrollHelpers.h"
#include "ui/helpers/Trackers.h"
#include "ui/map/LevelMap.h"
#include "ui/screens/AssemblyView.h"
#include "ui/screens/GameOverView.h"
#include "ui/screens/RewardButtons.h"
#include "ui/windows/RateMePopUp.h"
#include "ui/windows/UiAnimation.h"
#include "ui/windows/Tutorials.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "game_framework/upgrades/Upgrades.h"
#include "ui/windows/Window.h"

namespace Flarnow {

using Engine::GameObject;
using Engine::Input;
using GameCore::GameState;

namespace {
constexpr int kFinger = 0;
constexpr int kSettleFrames = 40;  // a little more than a panel's 0.5 s show

/// Every T of every loaded scene (the persistent one included), depth-first,
/// inactive ones too (the callers ask whether each can be pressed). The search
/// runs again only after objects or components were made or destroyed.
template <typename T>
std::vector<T*> AllComponents() {
    // Both statics exist once for each T, so a search for buttons does not refresh the list of
    // joysticks.
    static std::uint64_t searched = 0;  // the objects' version of the last search (0: none)
    static std::vector<Engine::Ref<T>> cached;
    if (searched == 0 || searched != Engine::Object::ObjectsVersion()) {
        cached.clear();
        for (auto& scene : Engine::Runtime::Instance().Scenes().All()) {
            if (scene->handle == Engine::Runtime::Instance().Scenes().Templates()) continue;
            for (GameObject* root : scene->roots)
                for (T* c : root->GetComponentsInChildren<T>(true)) cached.emplace_back(c);
        }
        searched = Engine::Object::ObjectsVersion();
    }
    // Callers get a fresh list without the entries whose reference has gone null; a nested search
    // can refill the cache without upsetting the caller's loop.
    std::vector<T*> found;
    found.reserve(cached.size());
    for (const auto& ref : cached)
        if (T* c = ref.Get()) found.push_back(c);
    return found;
}

/// Whether every show/hide animation over the object is shown and at rest
/// (a person waits for a panel to stop moving before tapping on it).
bool Settled(GameObject* object) {
    // Climbs from the object to the root, so one moving or hidden panel anywhere above it is
    // enough for false. A null object counts as settled.
    for (Engine::Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
        for (auto* animation : t->gameObject()->GetComponents<GameCore::UI::UiAnimation>())
            if (animation->IsAnimating() || !animation->IsShowed()) return false;
    return true;
}

/// Whether a tap on the object's centre reaches it (no window in front of it).
bool Uncovered(GameObject* object) {
    std::vector<Engine::RaycastResult> hits;
    Engine::EventSystem::RaycastAll(ScreenCentre(object), hits);
    // Only the front hit counts, and it may be a child of the object. No hit at all means covered.
    return !hits.empty() && hits.front().gameObject && hits.front().gameObject->transform()->IsChildOf(object->transform());
}

template <typename T, typename Pred>
GameObject* FirstPressable(Pred pred) {
    // The first match in search order wins, wherever it is on the screen; null when there is none,
    // which TapObject turns into false.
    for (T* c : AllComponents<T>())
        if (pred(c) && IsPressable(c->gameObject())) return c->gameObject();
    return nullptr;
}
}  // namespace

bool IsPressable(GameObject* object) {
    if (!object || !object->activeInHierarchy()) return false;
    // Catches panels that are active but faded out: at an effective alpha of 0.01 or less the
    // object counts as invisible.
    if (Engine::CanvasGroup::EffectiveAlpha(object) <= 0.01f) return false;
    if (auto* selectable = object->GetComponent<Engine::Selectable>()) return selectable->IsInteractable();
    return true;
}

Engine::Vector2 ScreenCentre(GameObject* object) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(object->transform());
    if (!rect) return {};
    Engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // The middle of two opposite corners: (100, 200) and (300, 260) give (200, 230).
    return Engine::Vector2((corners[0] + corners[2]) * 0.5f);
}

AutoPlayer::AutoPlayer(unsigned long seed, Report report)
    : report_(std::move(report)), rng_(seed), settings_(report_) {
    // The callback holds a plain pointer to this player, so the destructor has to remove the
    // system by this id.
    systemId_ = Engine::Runtime::Instance().AddSystem(Engine::FramePhase::EndOfFrame, [this] { Tick(); });
}

AutoPlayer::~AutoPlayer() {
    if (Engine::Runtime::Exists()) Engine::Runtime::Instance().RemoveSystem(systemId_);
}

void AutoPlayer::Tick() {
    // While held, the tick ends here, before any release or steering. Once the condition answers
    // true it is dropped and a settle pause begins.
    if (holdUntil_) {
        if (!holdUntil_()) return;
        holdUntil_ = nullptr;
        waitFrames_ = kSettleFrames;
    }
    // A swipe or tap that has begun is finished before the game state is read, so a change of
    // screen does not leave the finger down.
    if (Swipe()) return;
    if (fingerDown_) {  // the second half of a tap
        Input::InjectTouchUp(kFinger, tapPoint_);
        fingerDown_ = false;
        waitFrames_ = kSettleFrames;
        return;
    }
    GameState state = GameCore::GameController::Instance().CurrentGameState();
    if (state != GameState::GAME_OVER) clockTried_ = false;
    // The flag set in LOADING survives into BUILD and is cleared in any other state, so a build
    // view entered from, say, GAME_OVER brings no purchase.
    if (state == GameState::LOADING) upgradeDue_ = true;  // one purchase in each level's build view
    else if (state != GameState::BUILD) upgradeDue_ = false;
    // Steering comes before the pause below, so a pause left from the last tap does not delay the
    // stick.
    if (state == GameState::GAMEPLAY) {
        Steer();
        return;
    }
    // Flight is over: the held touch ends here, because the taps below use the same finger.
    if (steering_) ReleaseStick();
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    using namespace UI::AssemblyView;
    using Quarrow::Scripts::UI::GameOverView::ContinueButton;
    // The advertising-identifier window of the start-up: read, then OK.
    if (TapIdfaOk()) return;
    // A confirmation in front of everything else: the reward window.
    for (auto* view : AllComponents<UI::CratesView::CratesView>()) {
        if (!view->gameObject()->activeInHierarchy() || !view->CanClose()) continue;
        if (TapObject(FirstPressable<Engine::Button>([view](Engine::Button* b) {
                return b->gameObject()->name() == "Confirm" && b->transform()->IsChildOf(view->transform());
            })))
            return;
    }
    if (AnswerPopups()) return;
    switch (state) {
        case GameState::BUILD:
            // The purchase stays due until a card was tapped, so cards still moving or covered are
            // tried again on later ticks.
            if (upgradeDue_ && BuyUpgrade()) {
                upgradeDue_ = false;
                return;
            }
            if (VisitSettings()) return;
            PickPart();
            return;
        case GameState::CRATE:  // tap the crate open
            TapObject(FirstPressable<Scenes::Flarnow::Scripts::Crates::CrateTap>(
                [](Scenes::Flarnow::Scripts::Crates::CrateTap*) { return true; }));
            return;
        case GameState::GAME_OVER:
            // True also means that the reward is still being waited for, so continue and repeat
            // stay untouched until then.
            if (TakeReward(Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics::IsPlayerWon())) return;
            if (Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics::IsPlayerWon())
                TapObject(FirstPressable<ContinueButton>([](ContinueButton*) { return true; }));
            else
                TapObject(FirstPressable<Quarrow::Scripts::UI::GameOverView::RepeatButton>(
                    [](Quarrow::Scripts::UI::GameOverView::RepeatButton*) { return true; }));
            return;
        default:
            TapMapLevel();
            return;
    }
}

void AutoPlayer::TapAt(Engine::Vector2 point) {
    tapPoint_ = point;
    Input::InjectTouchDown(kFinger, tapPoint_);
    fingerDown_ = true;
}

bool AutoPlayer::TapObject(GameObject* target) {
    if (!target) return false;
    TapAt(ScreenCentre(target));
    return true;
}

bool AutoPlayer::TapIdfaOk() {
    using GameCore::UI::WindowsManager;
    GameCore::UI::WindowConfig* idfa = WindowsManager::Generic().idfa.Get();
    if (!idfa || !idfa->IsLoaded() || !idfa->IsFullyShown()) return false;
    Engine::Transform* window = idfa->window ? idfa->window->transform() : nullptr;
    return TapObject(FirstPressable<Engine::Button>([window](Engine::Button* b) {
        return window && b->gameObject()->name() == "Ok" && b->transform()->IsChildOf(window);
    }));
}

bool AutoPlayer::TapMapLevel() {
    using UI::MainMenu::LevelMiniature::LevelsMiniaturesRoot;
    using Scenes::Flarnow::Scripts::World::WorldsConfigs;
    if (!LevelsMiniaturesRoot::InstanceExists()) return false;
    auto* camera = Engine::Camera::main();
    auto* worlds = WorldsConfigs::Instance();
    auto* world = worlds ? worlds->CurrentWorld() : nullptr;
    if (!camera || !world) return false;
    const auto& entries = LevelsMiniaturesRoot::Instance()->EntryPoints();
    // A negative index is raised to 0 before the cast, which would otherwise make it a huge
    // number. The next line refuses an index past the last entry.
    auto index = static_cast<size_t>(std::max(0, world->LastNotCompletedLevelIndex()));
    if (index >= entries.size() || !entries[index] || entries[index]->IsLocked()) return false;
    // The badge that follows the level on the map marks where to tap, when there is one.
    for (auto* badge : AllComponents<GameCore::UI::WorldPositionHelper>()) {
        if (!badge->isInited || !badge->isStarted || !badge->isActiveAndEnabled()) continue;
        if (badge->targetObject3D.Get() != entries[index]->transform()) continue;
        const Engine::Vector2 at = ScreenCentre(badge->gameObject());
        // One line per level on each visit of the map (a tap before the map takes taps is repeated).
        const void* visit = LevelsMiniaturesRoot::Instance();
        // The map instance's address stands for the visit: a new map or another level brings a new
        // line, while repeated taps on the same level stay silent.
        if (report_ && (visit != reportedMap_ || static_cast<int>(index) != reportedLevel_))
            report_("autoplay: taps level " + std::to_string(index + 1) + " under its map badge at (" +
                    std::to_string(std::lround(at.x)) + ", " + std::to_string(std::lround(at.y)) + ")");
        reportedMap_ = visit;
        reportedLevel_ = static_cast<int>(index);
        TapAt(at);
        return true;
    }
    // No badge follows the level, so its place in the world is projected through the main camera
    // to a screen point.
    Engine::Vector3 screen = camera->WorldToScreenPoint(entries[index]->transform()->position());
    TapAt(Engine::Vector2(screen.x, screen.y));
    return true;
}

// True means that a popup is open, tapped or not, so Tick leaves the screen behind it alone.
bool AutoPlayer::AnswerPopups() {
    // A tutorial: wait until its confirmation can be pressed, then press it.
    for (auto* popup : AllComponents<UI::TutorialPopup::TutorialPopup>()) {
        if (!popup->gameObject()->activeInHierarchy() || !popup->isActiveAndEnabled()) continue;
        GameObject* gotIt = popup->gotItButton ? popup->gotItButton->gameObject() : nullptr;
        if (gotIt && IsPressable(gotIt)) TapObject(gotIt);
        return true;
    }
    for (auto* popup : AllComponents<GamePlay::GameUI::RateMePopUp>()) {
        if (!popup->gameObject()->activeInHierarchy() || !popup->isActiveAndEnabled()) continue;
        // The count lasts as long as the player, so the first popup gets Back and each later one
        // Star5.
        const std::string answer = rateMeAnswers_ == 0 ? "Back" : "Star5";
        GameObject* choice = FirstPressable<Engine::Button>([popup, &answer](Engine::Button* b) {
            return b->gameObject()->name() == answer && b->transform()->IsChildOf(popup->transform());
        });
        // The answer is counted together with its tap; a popup still moving keeps its turn.
        if (choice && Settled(popup->gameObject())) {
            ++rateMeAnswers_;
            TapObject(choice);
        }
        return true;
    }
    for (auto* view : AllComponents<GamePlay::GameUI::GameOverRewardView>()) {
        if (!view->IsOpen()) continue;
        GameObject* target = view->gameObject();
        // IsPressable already accepts an alpha just above 0.01; the higher limit waits until the
        // reveal has nearly faded in.
        if (IsPressable(target) && Engine::CanvasGroup::EffectiveAlpha(target) > 0.9f) TapObject(target);
        return true;
    }
    return false;
}

bool AutoPlayer::TakeReward(bool won) {
    using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;
    if (LevelStatistics::IsConsumed()) return false;
    for (auto* clock : AllComponents<GamePlay::GameUI::ClockRewardButton>())
        if (clock->VideoPending()) return true;  // the video is playing
    // The wheel's video when one is ready and the wheel was not tried in vain already.
    GameCore::Ads::IRewardedVideos* videos = GameCore::Ads::RewardedVideos::Current();
    const bool videoReady = videos && videos->IsAvailable(GameCore::Ads::VideoAdType::RewardMultiplier);
    GameObject* choice = nullptr;
    if (won && videoReady && !clockTried_) {
        choice = FirstPressable<GamePlay::GameUI::ClockRewardButton>([](auto*) { return true; });
        // The results fade in first: a tap before the wheel takes one would spend its turn on nothing.
        if (choice && !(Settled(choice) && Uncovered(choice))) return true;
        if (choice) {
            // Set with the tap and not while waiting above, so a wheel still fading in keeps its
            // one try. It lasts until the state leaves GAME_OVER, so after a failed video the
            // plain reward is taken.
            clockTried_ = true;
            // The reward the video brought, told once it is paid.
            static const char kPaid = 0;
            auto* wheel = choice->GetComponent<GamePlay::GameUI::ClockRewardButton>();
            // The key is this player with the address of kPaid; removing it first keeps a wheel
            // that is tapped again from reporting the reward twice.
            wheel->rewardedCompleted.RemoveKey(Engine::DelegateKey::Make(this, &kPaid));
            wheel->rewardedCompleted.Add(Engine::Delegate<void()>::Keyed(this, &kPaid, [this, wheel] {
                if (report_) report_("autoplay: the clock wheel's video paid the reward x" + std::to_string(wheel->rewardMultiplier));
            }));
        }
    }
    if (!choice) choice = FirstPressable<UI::NormalRewardButton>([](auto*) { return true; });
    return TapObject(choice);
}

bool AutoPlayer::BuyUpgrade() {
    using GameCore::Upgrades::UpgradeButton;
    UpgradeButton* cheapest = nullptr;
    for (UpgradeButton* card : AllComponents<UpgradeButton>()) {
        if (!card->upgradeNode || !card->upgradeNode->CanAfford() || !IsPressable(card->gameObject()) ||
            !Settled(card->gameObject()) || !Uncovered(card->gameObject()))
            continue;
        // Strictly less, so the first of equal prices stays: 50, 30, 30 picks the second card.
        if (!cheapest || card->upgradeNode->Price() < cheapest->upgradeNode->Price()) cheapest = card;
    }
    return cheapest && TapObject(cheapest->gameObject());
}

bool AutoPlayer::VisitSettings() {
    if (settings_.Done()) return false;
    const SettingsVisit::Action act = settings_.Next(
        [](GameObject* object) { return IsPressable(object) && Settled(object) && Uncovered(object); });
    switch (act.kind) {
        case SettingsVisit::Action::Kind::Tap: return TapObject(act.target);
        case SettingsVisit::Action::Kind::Drag:  // the same quick six-frame drag as the part strip's
            swipeAt_ = act.from;
            // Split over six ticks: a drag of 60 moves the finger 10 in each.
            swipeStep_ = act.by * (1.0f / 6);
            swipeSteps_ = 6;
            Input::InjectTouchDown(kFinger, swipeAt_);
            return true;
        case SettingsVisit::Action::Kind::None: break;
    }
    // No action now: while the visit is busy, true keeps PickPart from tapping in between;
    // otherwise the part choice goes on.
    return settings_.Busy();
}

bool AutoPlayer::PickPart() {
    using UI::AssemblyView::PartViewItem;
    std::vector<GameObject*> offered, unlocked;
    for (PartViewItem* item : AllComponents<PartViewItem>()) {
        if (!item->PartLink() || item->State() != PartViewItem::ViewState::NotSelected) continue;
        if (!IsPressable(item->gameObject())) continue;
        offered.push_back(item->gameObject());
        if (item->PartLink()->IsUnlocked()) unlocked.push_back(item->gameObject());
    }
    const std::vector<GameObject*>& choice = unlocked.empty() ? offered : unlocked;
    if (choice.empty()) return false;
    // One draw per offered type: the pick stays while the strip is swiped to it.
    GameObject* pick = pick_.Get();
    // A pick that was destroyed or is no longer among the choices is drawn anew. Without this
    // check each tick would draw another part, and the swipes would chase different targets.
    if (!pick || std::find(choice.begin(), choice.end(), pick) == choice.end()) {
        // The draw needs Range to leave out its upper bound: with three choices the index is 0, 1
        // or 2.
        pick = choice[static_cast<size_t>(rng_.Range(0, static_cast<int>(choice.size())))];
        pick_ = pick;
        swiped_ = false;
    }
    // The pick is kept while the strip moves, and this runs again on a later tick.
    if (!ScrolledIntoView(pick)) return false;
    pick_ = nullptr;
    return TapObject(pick);
}

namespace {
/// The screen rect of a rect transform's object.
Engine::Rect ScreenRect(GameObject* object) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(object->transform());
    if (!rect) return {};
    Engine::Vector3 c[4];
    rect->GetWorldCorners(c);
    return Engine::Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
}
}  // namespace

bool AutoPlayer::ScrolledIntoView(GameObject* item) {
    auto* scroll = item->GetComponentInParent<Engine::ScrollRect>();
    if (!scroll) return true;
    auto* helper = scroll->GetComponent<GameCore::UI::ScrollRectHelper>();
    if (helper && helper->isActiveAndEnabled() && (helper->isDrag || helper->checkVelocity || helper->canSnapp))
        return false;  // still gliding: wait for it to settle
    Engine::RectTransform* view = scroll->viewport ? scroll->viewport.Get() : dynamic_cast<Engine::RectTransform*>(scroll->transform());
    const Engine::Rect area = ScreenRect(view->gameObject());
    const Engine::Vector2 centre = ScreenCentre(item);
    // The centre decides, since that is where the tap goes; a part cut off at the edge still
    // counts as in view.
    if (area.Contains(centre)) {
        if (swiped_ && report_ && helper)
            report_("autoplay: swiped the part strip; it snapped to part " +
                    std::to_string(helper->GetCurrentTargetIndex() + 1) + " of " +
                    std::to_string(helper->ItemsCount()));
        swiped_ = false;
        return true;
    }
    if (swiped_) {  // swiped once and still not in view: tap where it is, as a person would give up
        swiped_ = false;
        return true;
    }
    // A quick swipe of half the view toward the part, over six frames.
    const float dx = centre.x > area.XMax() ? -1.0f : (centre.x < area.XMin() ? 1.0f : 0.0f);
    // The finger moves away from the side the part lies on: beyond the right edge dx is -1, above
    // the top dy is -1, and an axis already in range stays 0.
    const float dy = centre.y > area.YMax() ? -1.0f : (centre.y < area.YMin() ? 1.0f : 0.0f);
    swipeAt_ = area.Center();
    // Six steps add up to half the view: at a width of 600 and dx -1 each step is -50, together
    // -300.
    swipeStep_ = Engine::Vector2(dx * area.width, dy * area.height) * (0.5f / 6);
    swipeSteps_ = 6;
    swiped_ = true;
    Input::InjectTouchDown(kFinger, swipeAt_);
    return false;
}

bool AutoPlayer::Swipe() {
    if (swipeSteps_ <= 0) return false;
    swipeAt_ = swipeAt_ + swipeStep_;
    // From 6 the count allows five moves and then the release, which carries the sixth step; the
    // touch down was sent when the swipe was set up.
    if (--swipeSteps_ > 0) {
        Input::InjectTouchMove(kFinger, swipeAt_);
    } else {
        Input::InjectTouchUp(kFinger, swipeAt_);
        waitFrames_ = kSettleFrames;
    }
    return true;
}

void AutoPlayer::Steer() {
    if (!steering_) {
        auto sticks = AllComponents<Engine::Joystick>();
        // The last pressable joystick of the search is taken; with none yet, nothing is pressed
        // and the next tick looks again.
        Engine::Joystick* stick = nullptr;
        for (auto* s : sticks)
            if (IsPressable(s->gameObject())) stick = s;
        if (!stick) return;
        stickCentre_ = ScreenCentre(stick->gameObject());
        stickRadius_ = Engine::Vector2(100, 100);
        if (auto* rect = dynamic_cast<Engine::RectTransform*>(stick->transform())) {
            Engine::Vector3 corners[4];
            rect->GetWorldCorners(corners);
            stickRadius_ = Engine::Vector2((corners[2].x - corners[0].x) * 0.5f, (corners[2].y - corners[0].y) * 0.5f);
        }
        Input::InjectTouchDown(kFinger, stickCentre_);
        steering_ = true;
        steerFrames_ = 0;
        nextChange_ = 0;
        return;
    }
    // Pushed forward most of the time; every half second to a second the thumb
    // settles somewhere else, now and then easing off for a moment.
    if (steerFrames_++ >= nextChange_) {
        // nextChange_ starts at 0, so the first move after the press already draws an aim.
        const bool easeOff = rng_.Value() < 0.15f;
        stickAim_ = Engine::Vector2(rng_.Range(-0.2f, 0.2f), easeOff ? rng_.Range(0.3f, 0.6f) : rng_.Range(0.85f, 1.0f));
        // Counted in frames: a steerFrames_ of 1 and a draw of 45 put the next change at 46.
        nextChange_ = steerFrames_ + (easeOff ? rng_.Range(8, 20) : rng_.Range(30, 60));
    }
    // The aim is in stick radii: (0.1, 0.9) with a radius of 100 each way and a centre at (200,
    // 300) holds the finger at (210, 390).
    Input::InjectTouchMove(kFinger, stickCentre_ + Engine::Vector2(stickAim_.x * stickRadius_.x, stickAim_.y * stickRadius_.y));
}

void AutoPlayer::ReleaseStick() {
    Input::InjectTouchUp(kFinger, stickCentre_);
    steering_ = false;
}

}  // namespace Flarnow
