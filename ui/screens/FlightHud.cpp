/*
 * Fills the flight HUD's progress bar and objective icons from the level chunk controller and the
 * achievements controller. When the bar is enabled, Setup lays the parts out in order, starts the
 * fill animation and starts a coroutine that places the objectives. The last two steps index the
 * list that Draw builds, so Draw has to run first. The icons come from a pool each time their view
 * is enabled, subscribe to their objective's completion and poll its progress every frame until
 * they go back. Tweens outlive the call that starts them, so restarting or disabling an animation
 * kills the old one first.
 */
#include "ui/screens/FlightHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/scene/GameObject.h"
#include "game_framework/sound/Sounds.h"
#include "gameplay/progression/LevelChunks.h"
#include "ui/windows/Canvases.h"

namespace {

using Scenes::Flarnow::Scripts::Achievements::AchievementBase;
using Scenes::Flarnow::Scripts::Achievements::AchievementsController;

// Without a sound controller the call is silent, so callers need no check of their own.
void PlaySound(const char* name) {
    if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->Play(name);
}

// Returns the list by value, so callers iterate their own copy; without a controller it is empty
// and the loops over it do nothing.
std::vector<AchievementBase*> RegisteredObjectives() {
    auto* controller = AchievementsController::Instance();
    return controller ? controller->Achievements() : std::vector<AchievementBase*>{};
}

void SetActive(Engine::Component* c, bool value) {
    if (c) c->gameObject()->SetActive(value);
}

}  // namespace

namespace UI::ProgressBar {

// ---- ProgressBarObjective ----

void ProgressBarObjective::Redraw(const Engine::Vector3& indicatorPosition, AchievementBase* objective,
                                  float focusAnimDelay) {
    // A null objective leaves the widget as it was, with any running focus animation untouched.
    if (!objective) return;
    if (icon) icon->sprite = objective->Icon();
    if (description) description->SetText(objective->Description());
    // A focus animation killed midway leaves the widget enlarged, so the scale goes back to 1
    // before the next one starts.
    transform()->SetLocalScale(Engine::Vector3::One());
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(transform())) {
        // Zeroing the x offsets puts the left and right edges on the anchors; the y offsets are
        // kept, so the vertical layout does not change.
        rect->SetOffsetMin(Engine::Vector2(0, rect->offsetMin().y));
        rect->SetOffsetMax(Engine::Vector2(0, rect->offsetMax().y));
    }
    if (indicator) indicator->transform()->SetPosition(indicatorPosition);
    StartFocusAnimation(focusAnimDelay);
}

void ProgressBarObjective::ToggleIndicator(bool value) {
    if (indicator) indicator->SetActive(value);
}

// The sequence restarts itself from its completion callback, so it runs until OnDisable or another
// start kills it. The first delay staggers the widgets; repeats pass 0. One cycle takes 3 s: 0.5 s
// up, 0.5 s back, then 2 s towards 1, which is a rest when the widget already stands at 1.
void ProgressBarObjective::StartFocusAnimation(float delay) {
    focusTween.Kill();
    focusTween = Engine::Tweens::NewSequence();
    if (delay > 0) focusTween.AppendInterval(delay);
    focusTween.Append(Engine::Tweens::Scale(transform(), focusScale, 0.5f).SetLoops(2, Engine::LoopType::Yoyo));
    focusTween.Append(Engine::Tweens::Scale(transform(), 1.0f, 2.0f));
    focusTween.SetTarget(this);
    focusTween.OnComplete([this] { StartFocusAnimation(0); });
}

// Needed to end the loop, because each completed sequence would otherwise start the next.
void ProgressBarObjective::OnDisable() { focusTween.Kill(); }

// ---- ProgressBar ----

void ProgressBar::OnEnable() {
    // With no chunks there is nothing to count, so the points and segments are hidden and neither
    // the fill nor the objectives are started.
    auto* chunks = Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController::Instance();
    if (!chunks || chunks->ChunksCount() <= 0) {
        HideAllParts();
        return;
    }
    const int currentPoint = chunks->CurrentChunk();
    const int pointsCount = chunks->ChunksCount();
    if (levelText)
        if (auto* chunk = chunks->GetCurrentChunk(); chunk && chunk->settings)
            levelText->SetText(chunk->settings->LocalizedTitle());
    Setup(pointsCount, currentPoint);
}

void ProgressBar::OnDisable() { fillSequence.Kill(); }

// Draw comes first because it resets the parts and rebuilds drawnProgressBar, which the other two
// index by position.
void ProgressBar::Setup(int pointsCount, int currentPoint) {
    Draw(pointsCount);
    FillParts(currentPoint);
    StartCoroutine(DrawObjective(currentPoint));
}

namespace {
// Undoes what FillParts did to a part on an earlier show: the fill, the tick, and the number's
// scale and colour. A number of 0 marks a segment and leaves any label alone.
void ResetPart(ProgressBarPart* part, int number, const Engine::Color& color) {
    if (!part) return;
    part->gameObject()->SetActive(true);
    if (part->barFilled) part->barFilled->SetFillAmount(0);
    if (part->tickImage) part->tickImage->gameObject()->SetActive(false);
    if (part->numberText && number > 0) {
        part->numberText->SetText(std::to_string(number));
        part->numberText->transform()->SetLocalScale(Engine::Vector3::One());
        part->numberText->SetColor(color);
    }
}
}  // namespace

// The start and end parts are not hidden here, which is why Draw can reset the start part's fill
// without activating it.
void ProgressBar::HideAllParts() {
    for (auto& part : continueParts) SetActive(part.Get(), false);
    for (auto& part : pointParts) SetActive(part.Get(), false);
}

// Builds the list in the order start, point 1, segment, point 2, segment and so on, then end. For
// 3 points with all parts present that is six entries: start, 1, segment, 2, segment, and the end
// part numbered 3. With this layout the point numbered k sits at index 2k - 1, the rule FillParts
// and DrawObjective rely on.
void ProgressBar::Draw(int pointsCount) {
    drawnProgressBar.clear();
    HideAllParts();
    if (startPart) {
        if (startPart->barFilled) startPart->barFilled->SetFillAmount(0);
        drawnProgressBar.push_back(startPart);
    }
    // A level with more points than the bar has parts shows the parts it has.
    for (int i = 0; i + 1 < pointsCount; ++i) {
        if (i < static_cast<int>(pointParts.size()) && pointParts[i]) {
            ResetPart(pointParts[i].Get(), i + 1, numberInitColor);
            drawnProgressBar.push_back(pointParts[i]);
        }
        if (i < static_cast<int>(continueParts.size()) && continueParts[i]) {
            ResetPart(continueParts[i].Get(), 0, numberInitColor);
            drawnProgressBar.push_back(continueParts[i]);
        }
    }
    if (endPart) {
        ResetPart(endPart.Get(), pointsCount, numberInitColor);
        drawnProgressBar.push_back(endPart);
    }
}

// Fills everything before the next point and highlights that point. With currentPoint 2, n is 5,
// so indices 0 to 4 (start, 1, segment, 2, segment) are filled and index 5, the point numbered 3,
// is highlighted.
void ProgressBar::FillParts(int currentPoint) {
    fillSequence.Kill();
    fillSequence = Engine::Tweens::NewSequence();
    const int n = 2 * std::max(currentPoint, 0) + 1;
    // Splits fillDuration evenly over the parts: with a duration of 1 and n of 5, each tween lasts
    // 0.2 s. As n is at least 1, the division is defined.
    const float d = fillDuration / static_cast<float>(n);
    // The second bound matters when the bar has fewer parts than the level needs; the fill then
    // stops at the last part.
    for (int i = 0; i < n && i < static_cast<int>(drawnProgressBar.size()); ++i) {
        ProgressBarPart* part = drawnProgressBar[i].Get();
        if (!part) continue;
        if (part->barFilled) fillSequence.Append(Engine::Tweens::FillAmount(part->barFilled.Get(), 1, d));
        if (part->numberText) {
            if (part->tickImage) {
                // The tick is switched on at zero scale, so it stays invisible until its tween
                // grows it while the number shrinks away.
                part->tickImage->transform()->SetLocalScale(Engine::Vector3::Zero());
                part->tickImage->gameObject()->SetActive(true);
            }
            // muteSound is read when the callback runs, so changing it during the fill still takes
            // effect.
            fillSequence.AppendCallback([this] {
                if (!muteSound) PlaySound("ProgressBarTick");
            });
            fillSequence.Join(Engine::Tweens::Scale(part->numberText->transform(), 0.0f, d));
            if (part->tickImage) fillSequence.Join(Engine::Tweens::Scale(part->tickImage->transform(), 1.0f, d));
        }
    }
    // The next point is reached but not filled: its number turns white and grows to 1.25.
    // ResetPart takes both back on the next Draw.
    if (n < static_cast<int>(drawnProgressBar.size()))
        if (ProgressBarPart* next = drawnProgressBar[n].Get(); next && next->numberText) {
            fillSequence.Join(Engine::Tweens::ColorTo(next->numberText.Get(), Engine::Color::White(), d));
            fillSequence.Join(Engine::Tweens::Scale(next->numberText->transform(), 1.25f, d));
        }
    fillSequence.SetEase(fillEase);
    fillSequence.SetTarget(this);
    // Jumps to the filled end state instead of animating. PlayOnce does so from the second fill
    // on, since wasFirstAnimation is set after this test.
    if (animationBehaviour == AnimationBehaviour::NoAnimation ||
        (animationBehaviour == AnimationBehaviour::PlayOnce && wasFirstAnimation))
        fillSequence.Complete(true);
    wasFirstAnimation = true;
}

// Gathers the widgets once, shows as many as there are registered objectives, and places their
// indicators at the next point. It spans two end-of-frame waits, so whatever is read before a wait
// may have changed after it.
Engine::Routine ProgressBar::DrawObjective(int currentPoint) {
    if (!objectivesGathered) {
        objectivesGathered = true;
        if (objectives.empty())
            for (auto* widget : GetComponentsInChildren<ProgressBarObjective>(true)) objectives.push_back(widget);
    }
    // Widgets destroyed since they were gathered are dropped, so the indices below match live
    // ones.
    std::erase_if(objectives, [](const Engine::Ref<ProgressBarObjective>& o) { return !o; });
    if (objectives.empty()) co_return;
    co_await Engine::Wait::EndOfFrame();
    std::vector<AchievementBase*> registered = RegisteredObjectives();
    for (size_t i = 0; i < objectives.size(); ++i)
        if (objectives[i]) objectives[i]->gameObject()->SetActive(i < registered.size());
    Engine::Transform* common = objectives[0] ? objectives[0]->transform()->parent() : nullptr;
    // The common parent stays off until the end of the next frame and is on again before Redraw,
    // because switching it off later would end the focus animations that Redraw starts.
    if (common) common->gameObject()->SetActive(false);
    co_await Engine::Wait::EndOfFrame();
    if (common) common->gameObject()->SetActive(true);
    // The same index as the highlighted point in FillParts: currentPoint 1 gives 3, the point
    // numbered 2. An index past the list ends the routine without placing anything.
    const size_t at = static_cast<size_t>(2 * std::max(currentPoint, 0) + 1);
    if (at >= drawnProgressBar.size() || !drawnProgressBar[at]) co_return;
    const Engine::Vector3 position = drawnProgressBar[at]->transform()->position();
    // Read again because objectives can be added or removed during the wait, and the earlier list
    // holds plain pointers.
    registered = RegisteredObjectives();
    for (size_t i = 0; i < registered.size() && i < objectives.size(); ++i) {
        if (!objectives[i]) continue;
        // The focus animations start 0.25 s apart (0, 0.25, 0.5 s). All indicators get the same
        // position, so just the first is left visible.
        objectives[i]->Redraw(position, registered[i], static_cast<float>(i) * 0.25f);
        objectives[i]->ToggleIndicator(i == 0);
    }
}

}  // namespace UI::ProgressBar

namespace UI::GameplayView {

// Looked up on first use and then cached; null when the transform is not a RectTransform.
Engine::RectTransform* GamePlayAchievementIcon::rectTransform() {
    if (!_rectTransform) _rectTransform = dynamic_cast<Engine::RectTransform*>(transform());
    return _rectTransform.Get();
}

// Binds the icon to an objective. Icons are reused, so the subscription to a previous objective
// has to go first, or its completion would still pulse this icon.
void GamePlayAchievementIcon::Redraw(AchievementBase* objective) {
    if (!objective) return;
    // Created on the first Redraw and kept across reuse; until then ShowStepCompleted has no
    // images and returns at once.
    if (!images) images.emplace(transform());
    inited = true;
    if (achievementBase && achievementBase.Get() != objective)
        achievementBase->onCompleted.Remove(this, &GamePlayAchievementIcon::OnCompleted);
    achievementBase = objective;
    objective->SetAchievementIcon(this);
    if (progress) {
        progress->SetFillAmount(0);
        progress->sprite = objective->Icon();
    }
    if (icon) icon->sprite = objective->Icon();
    parent = transform()->parent() ? dynamic_cast<Engine::RectTransform*>(transform()->parent()) : nullptr;
    completedTween.Kill();
    // Removing before adding keeps a single subscription when the same objective is drawn twice;
    // otherwise one completion would play the sound twice.
    objective->onCompleted.Remove(this, &GamePlayAchievementIcon::OnCompleted);
    objective->onCompleted.Add(this, &GamePlayAchievementIcon::OnCompleted);
}

// Runs every frame from Update, and does nothing before Redraw or after the icon has gone back to
// the pool. Progress is clamped first, so a value of 1.2 shows as a full ring and "100%".
void GamePlayAchievementIcon::Refresh() {
    if (!inited || !achievementBase) return;
    const float p = std::clamp(achievementBase->Progress(), 0.0f, 1.0f);
    if (progress) progress->SetFillAmount(p);
    if (progressText)
        progressText->SetText(std::to_string(static_cast<int>(Engine::Mathf::Round(p * 100.0f))) + "%");
    if (icon && parent) {
        auto* own = dynamic_cast<Engine::RectTransform*>(icon->transform());
        const float width = own ? own->rect().width : 0.0f;
        if (width > 0) {
            // Scales the icon to its parent's width: a parent 100 wide and an icon 50 wide give 2.
            // The width and finiteness tests keep a rect that is not laid out yet from producing
            // an unusable scale.
            const float s = parent->rect().width / width;
            if (std::isfinite(s)) icon->transform()->SetLocalScale(Engine::Vector3(s, s, s));
        }
        // The native size set here is the width that the next Refresh measures.
        if (icon->sprite) icon->SetNativeSize();
    }
}

void GamePlayAchievementIcon::Update() { Refresh(); }

void GamePlayAchievementIcon::OnCompleted(AchievementBase*) {
    ShowStepCompletedAnimation();
    PlaySound("BuyItem");
}

// Pulses from 1 to 1.5 and back in 1 s. The scale is reset first, as a pulse interrupted midway
// would otherwise become the size the new one returns to.
void GamePlayAchievementIcon::ShowStepCompletedAnimation() {
    transform()->SetLocalScale(Engine::Vector3::One());
    completedTween.Kill();
    completedTween = Engine::Tweens::Scale(transform(), 1.5f, 0.5f).SetLoops(2, Engine::LoopType::Yoyo).SetTarget(this);
}

// Flies a pooled copy of the icon's sprite to the icon, then pulses the icon. Needs a free image
// or an origin to make one from.
void GamePlayAchievementIcon::ShowStepCompleted() {
    if (!images || (images->FreeItems() == 0 && !images->Origin())) return;
    auto* image = images->GetItem();
    if (image->image && icon) image->image->sprite = icon->sprite;
    // A reused image may still be the target of an earlier flight, which would fight the new one.
    Engine::Tweens::Kill(image->transform());
    // Moved under the main canvas with its world position kept, so the flight starts from where
    // the image was.
    if (auto* canvas = GameCore::UI::MainCanvas::InstanceExists() ? GameCore::UI::MainCanvas::Instance() : nullptr)
        image->transform()->SetParent(canvas->transform(), true);
    image->transform()->SetLocalScale(Engine::Vector3::Zero());
    Engine::Tweens::Move(image->transform(), transform()->position(), 1.0f);
    Engine::Ref<GameCore::Utils::Pool::Generic::ImagePoolObject> flying = image;
    // Two loops of 0.5 s last as long as the 1 s move, so the image grows to half size, is back at
    // zero on arrival, and can then be returned.
    Engine::Tweens::Scale(image->transform(), 0.5f, 0.5f)
        .SetLoops(2, Engine::LoopType::Yoyo)
        .OnComplete([this, flying] {
            if (flying) flying->ReturnObjectToPool();
            ShowStepCompletedAnimation();
        })
        .SetTarget(this);
}

// The inited flag makes a repeated call skip the unsubscribing, and it also stops Refresh. The
// base call comes last, so the icon is unbound before it can be handed out again.
void GamePlayAchievementIcon::ReturnObjectToPool() {
    if (inited) {
        inited = false;
        if (achievementBase) achievementBase->onCompleted.Remove(this, &GamePlayAchievementIcon::OnCompleted);
        achievementBase.Reset();
    }
    SceneObjectPoolItem::ReturnObjectToPool();
}

// ---- GamePlayAchievementsView ----

void GamePlayAchievementsView::Awake() { icons.Init(transform()); }

// Rebuilds the icons from scratch, one per registered objective, so a changed list needs no
// comparison. With neither a free icon nor an origin the view stays empty.
void GamePlayAchievementsView::OnEnable() {
    icons.Clear();
    if (!icons.Origin() && icons.FreeItems() == 0) return;
    for (AchievementBase* objective : RegisteredObjectives()) {
        GamePlayAchievementIcon* item = icons.GetItem();
        item->Redraw(objective);
        // Pooled icons keep the transform of their last use, so it is reset here; Redraw has
        // already killed the pulse that could overwrite the scale.
        item->transform()->SetLocalPosition(Engine::Vector3::Zero());
        item->transform()->SetLocalRotation(Engine::Quaternion::Identity());
        item->transform()->SetLocalScale(Engine::Vector3::One());
    }
}

void GamePlayAchievementsView::OnDisable() { icons.Clear(); }

}  // namespace UI::GameplayView

namespace UI {

// The strings are the names under which types and fields are registered, so renaming a C++ member
// does not change them and anything that looks them up depends on the exact spelling. Runtime
// state such as the drawn list and the tweens is left out.
void RegisterFlightHudTypes() {
    using Engine::TypeRegistry;
    using namespace UI::ProgressBar;
    using namespace UI::GameplayView;
    // The class shares its namespace's name: spelt out in full, so that no
    // compiler finds the name ambiguous.
    using Bar = ::UI::ProgressBar::ProgressBar;
    TypeRegistry::Enum<Bar::AnimationBehaviour>(
        "UI.ProgressBar.ProgressBar.AnimationBehaviour",
        {{"NoAnimation", Bar::AnimationBehaviour::NoAnimation},
         {"PlayOnce", Bar::AnimationBehaviour::PlayOnce},
         {"PlayAlways", Bar::AnimationBehaviour::PlayAlways}});
    TypeRegistry::Class<ProgressBarPart>("UI.ProgressBar.ProgressBarPart")
        .Base<Engine::MonoBehaviour>()
        .Field<&ProgressBarPart::barEmpty>("barEmpty")
        .Field<&ProgressBarPart::barFilled>("barFilled")
        .Field<&ProgressBarPart::frame>("frame")
        .Field<&ProgressBarPart::tickImage>("tickImage")
        .Field<&ProgressBarPart::numberText>("numberText");
    TypeRegistry::Class<ProgressBarObjective>("UI.ProgressBar.ProgressBarObjective")
        .Base<Engine::MonoBehaviour>()
        .Field<&ProgressBarObjective::icon>("icon")
        .Field<&ProgressBarObjective::description>("description")
        .Field<&ProgressBarObjective::indicator>("indicator")
        .Field<&ProgressBarObjective::focusScale>("focusScale");
    TypeRegistry::Class<Bar>("UI.ProgressBar.ProgressBar")
        .Base<Engine::MonoBehaviour>()
        .Field<&Bar::animationBehaviour>("animationBehaviour")
        .Field<&Bar::muteSound>("muteSound")
        .Field<&Bar::fillEase>("fillEase")
        .Field<&Bar::fillDuration>("fillDuration")
        .Field<&Bar::startPart>("startPart")
        .Field<&Bar::endPart>("endPart")
        .Field<&Bar::continueParts>("continueParts")
        .Field<&Bar::pointParts>("pointParts")
        .Field<&Bar::numberInitColor>("numberInitColor")
        .Field<&Bar::levelText>("levelText")
        .Field<&Bar::objectives>("objectives");
    TypeRegistry::Class<GamePlayAchievementIcon>("UI.GameplayView.GamePlayAchievementIcon")
        .Base<Scenes::Flarnow::Scripts::Achievements::AchievementIconBase>()
        .Field<&GamePlayAchievementIcon::icon>("icon")
        .Field<&GamePlayAchievementIcon::progress>("progress")
        .Field<&GamePlayAchievementIcon::progressText>("progressText");
    TypeRegistry::Class<GamePlayAchievementsView>("UI.GameplayView.GamePlayAchievementsView")
        .Base<Engine::MonoBehaviour>();
}

}  // namespace UI
