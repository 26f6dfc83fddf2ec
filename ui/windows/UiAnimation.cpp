/*
 * Moves a panel between a shown and a hidden pose and reports the move to listeners. Init runs
 * once: it initialises the panels below, subscribes to game-state changes and takes a first pose.
 * After that ApplyState turns state changes into Show or Hide, which can also be called directly.
 * Both set the pose at once or start tweens held in showHideTweens, where the position tween's
 * completion ends the move. The counter move ties callbacks to their own request, and shownFlag
 * (empty, true or false) filters out repeated requests.
 */
#include "ui/windows/UiAnimation.h"

#include <algorithm>
#include <any>

#include "engine/media/Rendering.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game_framework/GameController.h"
#include "ui/windows/UiToolkit.h"

namespace GameCore::UI {

using Engine::Tween;
using Engine::Tweens;
using Engine::Vector3;

namespace {
/// Whether `animation` is the nearest UiAnimation at or above `component`'s object.
bool NearestAnimationIs(const Engine::Component* component, const UiAnimation* animation) {
    // With one panel nested in another, a component under the inner one gives false for the outer
    // one, so it is served by its nearest panel only.
    return component->GetComponentInParent<UiAnimation>(true) == animation;
}
}  // namespace

// ---- poses ----

Vector3 UiAnimation::LocalPosition() const {
    if (const auto* rect = Toolkit::Rect(gameObject())) return Toolkit::AnchoredPosition(rect);
    return transform()->localPosition();
}

void UiAnimation::SetLocalPosition(const Vector3& value) {
    if (auto* rect = Toolkit::Rect(gameObject())) Toolkit::SetAnchoredPosition(rect, value);
    else transform()->SetLocalPosition(value);
}

Vector3 UiAnimation::LocalScale() const { return transform()->localScale(); }
void UiAnimation::SetLocalScale(const Vector3& value) { transform()->SetLocalScale(value); }
Vector3 UiAnimation::LocalRotation() const { return transform()->localEulerAngles(); }
void UiAnimation::SetLocalRotation(const Vector3& eulerDegrees) { transform()->SetLocalEulerAngles(eulerDegrees); }

float UiAnimation::Alpha() const {
    if (_materialsGroup) return _materialsGroup->GetColor("_Color").a;
    return Toolkit::GroupAlpha(gameObject());
}

void UiAnimation::SetAlpha(float alpha) {
    if (_materialsGroup) {
        Engine::Color color = _materialsGroup->GetColor("_Color");
        color.a = alpha;
        _materialsGroup->SetColor("_Color", color);
        return;
    }
    Toolkit::SetGroupAlpha(gameObject(), alpha);
}

Tween UiAnimation::FadeTween(float to, float duration) {
    return Tweens::To([this] { return Alpha(); }, [this](float a) { SetAlpha(a); }, to, duration);
}

void UiAnimation::SetButtonsInteractable(bool interactable) {
    for (auto& button : buttons)
        if (button) Toolkit::SetInteractable(button.Get(), interactable);
}

// ---- lifecycle ----

void UiAnimation::Awake() {
    // One material shared by the sprites lets a single SetColor fade them all. Once
    // _materialsGroup is set, Alpha and SetAlpha use it instead of the canvas group.
    if (fadeInOut && !Toolkit::Rect(gameObject()) && !_materialsGroup) {
        auto* material = Engine::ScriptableObject::CreateInstance<Engine::Material>();
        material->SetName("Sprites/Default");
        material->SetColor("_Color", Engine::Color::White());
        _materialsGroup = material;
        for (Engine::SpriteRenderer* sprite : GetComponentsInChildren<Engine::SpriteRenderer>())
            sprite->SetSharedMaterial(material);
    }
    buttons.clear();
    for (Engine::Component* button : Toolkit::ButtonsUnder(gameObject()))
        if (NearestAnimationIs(button, this)) buttons.emplace_back(button);
}

void UiAnimation::Start() { Init(); }

void UiAnimation::OnEnable() {
    // When Show itself activated the object this call does nothing, because Show sets shownFlag
    // before SetActive and ignores a panel that already counts as shown.
    if (PlayStopOnEnableDisable) Show(1.0f);
}

void UiAnimation::OnDisable() {
    if (PlayStopOnEnableDisable) Hide(1.0f);
}

// Hide also calls this for a dead object, so it may run twice. The key must be the same pair that
// Init used, this and the address of move.
void UiAnimation::OnDestroy() {
    StopTweens();
    if (subscribed) GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(this, &move));
    subscribed = false;
}

void UiAnimation::Init() {
    if (isInit) return;
    // Set before the work below, because Show and Hide call Init again and would otherwise
    // recurse.
    isInit = true;
    isInInitProcess = true;
    // Inactive children are included: they get no Start yet, and without this call they would not
    // be subscribed to the state change that shows them.
    for (UiAnimation* child : gameObject()->GetComponentsInChildren<UiAnimation>(true))
        if (child != this) child->Init();
    // At position (0, 0, 0) a DeltaPos of (0, -800, 0) gives a ShowPos of (0, 0, 0) and a HidePos
    // of (0, -800, 0). z is cleared so that both poses keep the same depth. This must precede the
    // first pose below.
    if (DeltaPos.x != 0 || DeltaPos.y != 0) {
        DeltaPos.z = 0;
        ShowPos = LocalPosition();
        HidePos = ShowPos + DeltaPos;
    }
    if (!subscribed) {
        // Keyed by this component, so that a panel that never woke (and so never
        // gets its destruction hook) leaves only a handler that does nothing.
        Engine::Ref<UiAnimation> self(this);
        GameController::OnGameStateChangedEvent.Add(
            Engine::Delegate<void(GameState, const StateArgs&)>::Keyed(
                this, &move, [self](GameState state, const StateArgs& args) {
                    if (self) self->OnGameStateChanged(state, args);
                }));
        subscribed = true;
    }
    // The multiplier of 0 makes the first pose immediate. With ignoreChangeSettings it stays 1, so
    // a first show is animated, while a first hide is still immediate through isInInitProcess.
    if (UseGameStateToShowHide)
        ApplyState(GameController::Instance().CurrentGameState(), {UiAnimationStateChangeSettings(0)});
    else
        Hide(0.0f);
    isInInitProcess = false;
}

// ---- states ----

void UiAnimation::OnGameStateChanged(GameState state, const StateArgs& args) {
    if (!UseGameStateToShowHide) return;
    ApplyState(state, args);
}

// The first settings object among the arguments gives the multiplier and later ones are ignored;
// without one it is 1.
void UiAnimation::ApplyState(GameState state, const StateArgs& args) {
    float multiplier = 1;
    if (!ignoreChangeSettings) {
        for (const std::any& argument : args) {
            if (const auto* settings = std::any_cast<UiAnimationStateChangeSettings>(&argument)) {
                multiplier = settings->ShowHideDurationMultipler();
                break;
            }
        }
    }
    // An unlisted state hides the panel, except that a popup state leaves it as it is when
    // ItIsPopupState is false for ShowGameStates. A popup opening over a screen therefore does not
    // hide that screen.
    if (std::find(ShowGameStates.begin(), ShowGameStates.end(), state) != ShowGameStates.end())
        Show(multiplier);
    else if (!(GameStates::ItIsPopupState(state) && !GameStates::ItIsPopupState(ShowGameStates)))
        Hide(multiplier);
    lastState = state;
}

// ---- moves ----

void UiAnimation::StopTweens() {
    // The member list is emptied before the kills, so a callback that comes back here does not
    // disturb the loop. Completion handlers are dropped first, so a stopped move cannot report its
    // end.
    auto running = std::move(showHideTweens);
    showHideTweens.clear();
    for (Tween& tween : running) {
        tween.OnComplete(nullptr);
        tween.Kill(false);
    }
    isAnimating = false;
}

// The returned reference points into showHideTweens and may dangle after the next push_back, so
// finish chaining on it before tracking another tween.
Tween& UiAnimation::Track(Tween tween, float delay) {
    tween.SetUnscaled().SetDelay(delay).SetTarget(this);
    showHideTweens.push_back(tween);
    return showHideTweens.back();
}

void UiAnimation::Show(float durationMultipler) {
    Init();
    // The flag is true from the request on, so a second call during the animation neither restarts
    // it nor raises the events again. An empty flag counts as not shown.
    if (shownFlag.value_or(false) || !CanShow()) return;
    isShowed = true;
    shownFlag = true;
    if (EnableDisableObject) gameObject()->SetActive(true);
    StopTweens();
    // Callbacks compare this number with the counter. If this show is number 5 and a listener
    // calls Hide, move becomes 6 and the remaining checks against 5 fail.
    const unsigned thisMove = ++move;
    isAnimating = true;
    if (DisableButtons) SetButtonsInteractable(true);

    if (durationMultipler <= 0) {
        if (animScale) SetLocalScale(showScale);
        if (animRot) SetLocalRotation(showRot);
        if (fadeInOut) SetAlpha(1);
        SetLocalPosition(ShowPos);
        PlayShowSound();
        RaiseShowStart();
        if (move == thisMove) RaiseShowEnd();
        return;
    }

    const float duration = ShowDuration * durationMultipler;
    if (animScale) Track(Tweens::Scale(transform(), showScale, duration).SetEase(scaleEase), Delay);
    if (animRot) Track(Tweens::LocalRotate(transform(), showRot, duration).SetEase(rotEase), Delay);
    if (fadeInOut) {
        if (duration <= 0) SetAlpha(1);
        else Track(FadeTween(1, duration), Delay);
    }
    // Tracked in every animated show, even when the position does not change, because its
    // completion is what ends the move.
    Track(Tweens::To([this] { return LocalPosition(); }, [this](Vector3 p) { SetLocalPosition(p); }, ShowPos, duration)
              .SetEase(showEase),
          Delay)
        .OnComplete([this, thisMove] {
            if (move == thisMove) RaiseShowEnd();
        });
    // The first tween starts after Delay, so the sound comes with the movement and not with the
    // request. The position tween was just added, so front() is valid.
    if (!onShowSound.empty()) showHideTweens.front().OnStart([this, thisMove] {
        if (move == thisMove) PlayShowSound();
    });
    RaiseShowStart();
}

void UiAnimation::Hide(float durationMultipler) {
    if (!IsAlive() || !gameObject()->IsAlive()) {
        OnDestroy();
        return;
    }
    Init();
    if (!gameObject()->activeSelf()) {
        // Deactivated from outside: nothing animates, but the panel no longer
        // counts as shown, so that the next show is not ignored.
        if (shownFlag.value_or(false)) StopTweens();
        isShowed = false;
        shownFlag = false;
        return;
    }
    // Only an explicit false stops here. An empty flag lets the first hide through, so that the
    // hidden pose gets applied.
    if (shownFlag.has_value() && !*shownFlag) return;
    const bool neverShown = !shownFlag.has_value();
    isShowed = false;
    shownFlag = false;
    StopTweens();
    const unsigned thisMove = ++move;
    isAnimating = true;
    OnWillHideIsInInitParam.Invoke(isInInitProcess);
    // neverShown was read before shownFlag was overwritten above; testing the flag itself here
    // would find it set.
    if (isInInitProcess && neverShown) {
        TakeHiddenPoseSilently();
        return;
    }
    OnWillHide.Invoke();
    // A listener may have shown the panel again; going on would override that newer request.
    if (move != thisMove) return;
    if (DisableButtons) SetButtonsInteractable(false);

    // With ShowDuration 0.5, HideDuration -1 and a multiplier of 2 the hide takes 1 second. A
    // HideDuration of 0 is used as it is.
    const float duration = (HideDuration < 0 ? ShowDuration : HideDuration) * durationMultipler;
    if (durationMultipler <= 0) {
        if (animScale) SetLocalScale(hideScale);
        if (animRot) SetLocalRotation(hideRot);
        if (fadeInOut) SetAlpha(0);
        SetLocalPosition(HidePos);
        RaiseHideStart();
        if (move == thisMove) RaiseHideEnd();
        return;
    }
    if (animScale) Track(Tweens::Scale(transform(), hideScale, duration).SetEase(scaleEaseHide), OutDelay);
    if (animRot) Track(Tweens::LocalRotate(transform(), hideRot, duration).SetEase(rotEaseHide), OutDelay);
    if (fadeInOut) {
        if (duration <= 0) SetAlpha(0);
        else Track(FadeTween(0, duration), OutDelay);
    }
    // A show requested during OutDelay stops this tween before it starts, so OnWillHide is then
    // followed by neither OnHide nor OnHideEnd.
    Track(Tweens::To([this] { return LocalPosition(); }, [this](Vector3 p) { SetLocalPosition(p); }, HidePos, duration)
              .SetEase(hideEase),
          OutDelay)
        .OnStart([this, thisMove] {
            if (move == thisMove) RaiseHideStart();
        })
        .OnComplete([this, thisMove] {
            if (move == thisMove) RaiseHideEnd();
        });
}

void UiAnimation::TakeHiddenPoseSilently() {
    if (animScale) SetLocalScale(hideScale);
    if (animRot) SetLocalRotation(hideRot);
    if (fadeInOut) SetAlpha(0);
    SetLocalPosition(HidePos);
    if (DisableButtons) SetButtonsInteractable(false);
    isAnimating = false;
    if (EnableDisableObject) gameObject()->SetActive(false);
}

void UiAnimation::PlayShowSound() {
    if (!onShowSound.empty()) Toolkit::PlaySound(onShowSound);
}

// ---- events ----

const std::vector<IUIAnimationChildListener*>& UiAnimation::ChildListeners() {
    // Built at the first event and then kept, so listeners added later are not noticed. The
    // pointers are plain ones: a listener must live as long as the panel raises events.
    if (!childListenersBuilt) {
        childListenersBuilt = true;
        for (auto* component : gameObject()->GetComponentsInChildren<Engine::Component>(true))
            if (auto* listener = dynamic_cast<IUIAnimationChildListener*>(component))
                if (NearestAnimationIs(component, this)) childListeners.push_back(listener);
    }
    return childListeners;
}

void UiAnimation::RaiseShowStart() {
    OnShow.Invoke();
    for (auto* listener : ChildListeners()) listener->OnShow();
}

void UiAnimation::RaiseShowEnd() {
    // Comes before the events, so that listeners see isAnimating false and a move started by one
    // of them is not killed afterwards.
    StopTweens();
    OnShowEnd.Invoke();
    for (auto* listener : ChildListeners()) listener->OnShowEnd();
}

void UiAnimation::RaiseHideStart() {
    OnHide.Invoke();
    for (auto* listener : ChildListeners()) listener->OnHide();
}

void UiAnimation::RaiseHideEnd() {
    // Remembered so that a listener that shows the panel again from OnHideEnd keeps it active; the
    // deactivation therefore comes last.
    const unsigned thisMove = move;
    StopTweens();
    OnHideEnd.Invoke();
    for (auto* listener : ChildListeners()) listener->OnHideEnd();
    if (EnableDisableObject && move == thisMove) gameObject()->SetActive(false);
}

// Show and Hide are overloaded, so the casts pick the versions without arguments, which run at
// multiplier 1.
void RegisterUiAnimationTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<UiAnimationStateChangeSettings>("GameCore.UI.UiAnimationStateChangeSettings")
        .Field<&UiAnimationStateChangeSettings::showHideDurationMultipler>("showHideDurationMultipler");
    TypeRegistry::Interface<IUIAnimationChildListener>("GameCore.UI.IUIAnimationChildListener");
    TypeRegistry::Class<UiAnimation>("GameCore.UI.UiAnimation")
        .Base<Engine::MonoBehaviour>()
        .Field<&UiAnimation::onShowSound>("onShowSound")
        .Field<&UiAnimation::Delay>("Delay")
        .Field<&UiAnimation::OutDelay>("OutDelay")
        .Field<&UiAnimation::fadeInOut>("fadeInOut")
        .Field<&UiAnimation::ShowDuration>("ShowDuration")
        .Field<&UiAnimation::HideDuration>("HideDuration")
        .Field<&UiAnimation::HidePos>("HidePos")
        .Field<&UiAnimation::ShowPos>("ShowPos")
        .Field<&UiAnimation::DeltaPos>("DeltaPos")
        .Field<&UiAnimation::showEase>("showEase")
        .Field<&UiAnimation::hideEase>("hideEase")
        .Field<&UiAnimation::PlayStopOnEnableDisable>("PlayStopOnEnableDisable")
        .Field<&UiAnimation::ignoreChangeSettings>("ignoreChangeSettings")
        .Field<&UiAnimation::animScale>("animScale")
        .Field<&UiAnimation::showScale>("showScale")
        .Field<&UiAnimation::hideScale>("hideScale")
        .Field<&UiAnimation::scaleEase>("scaleEase")
        .Field<&UiAnimation::scaleEaseHide>("scaleEaseHide")
        .Field<&UiAnimation::ShowGameStates>("ShowGameStates")
        .Field<&UiAnimation::animRot>("animRot")
        .Field<&UiAnimation::showRot>("showRot")
        .Field<&UiAnimation::hideRot>("hideRot")
        .Field<&UiAnimation::rotEase>("rotEase")
        .Field<&UiAnimation::rotEaseHide>("rotEaseHide")
        .Field<&UiAnimation::UseGameStateToShowHide>("UseGameStateToShowHide")
        .Field<&UiAnimation::DisableButtons>("DisableButtons")
        .Field<&UiAnimation::EnableDisableObject>("EnableDisableObject")
        .Field<&UiAnimation::OnWillHide>("OnWillHide")
        .Field<&UiAnimation::OnHide>("OnHide")
        .Field<&UiAnimation::OnHideEnd>("OnHideEnd")
        .Field<&UiAnimation::OnShow>("OnShow")
        .Field<&UiAnimation::OnShowEnd>("OnShowEnd")
        .Method<static_cast<void (UiAnimation::*)()>(&UiAnimation::Show)>("Show")
        .Method<static_cast<void (UiAnimation::*)()>(&UiAnimation::Hide)>("Hide")
        .Method<&UiAnimation::ShowNow>("ShowNow")
        .Method<&UiAnimation::HideNow>("HideNow");
}

}  // namespace GameCore::UI
