#pragma once
// The state-driven show/hide animation behind every panel and window.
//
// A UiAnimation moves its object between a shown and a hidden pose (position,
// and optionally scale, Euler rotation and opacity) on unscaled time, and does
// so by itself on game-state changes when the state is listed in
// ShowGameStates. Each move raises its start event and, unless another move
// interrupts it, its end event:
//   show: OnShow at the request, OnShowEnd when the position tween completes;
//   hide: OnWillHide at the request, OnHide when the tweens start (after
//         OutDelay), OnHideEnd when the position tween completes; then the
//         object is deactivated (EnableDisableObject).
// A multiplier of 0 or less moves at once and raises both events in the call.
//
// The first initialisation (at Start, or at the first show or hide) snaps the
// panel into the pose of the current state. When that pose is the hidden one
// the panel takes it silently: a panel that was never shown announces no hide.
// Opacity: a canvas group on an interface rectangle; on an object without a
// rectangle (a sprite group) the alpha of one material of the panel's own
// ("Sprites/Default", made when the panel is created) that every active sprite
// renderer under it is given then.
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Material.h"
#include "game_framework/GameState.h"

namespace Engine {
class RectTransform;
}  // namespace Engine

namespace GameCore::UI {

/// The optional argument of a state change that scales the durations of the
/// shows and hides it causes (0 or less: at once).
struct UiAnimationStateChangeSettings {
    float showHideDurationMultipler = 1;

    UiAnimationStateChangeSettings() = default;
    explicit UiAnimationStateChangeSettings(float multiplier) : showHideDurationMultipler(multiplier) {}
    float ShowHideDurationMultipler() const { return showHideDurationMultipler; }
};

/// A component under a panel that wants the four moments of its nearest UiAnimation.
class IUIAnimationChildListener {
public:
    virtual ~IUIAnimationChildListener() = default;
    virtual Engine::GameObject* ListenerObject() = 0;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
    virtual void OnShowEnd() = 0;
    virtual void OnHideEnd() = 0;
};

class UiAnimation : public Engine::MonoBehaviour {
public:
    // ---- designer fields, in declaration order ----
    std::string onShowSound;
    float Delay = 0;
    float OutDelay = 0;
    bool fadeInOut = false;
    float ShowDuration = 0.5f;
    /// Negative: ShowDuration is used.
    float HideDuration = -1;
    Engine::Vector3 HidePos;
    Engine::Vector3 ShowPos;
    /// When x or y is non-zero: ShowPos = the position at initialisation, HidePos = ShowPos + DeltaPos.
    Engine::Vector3 DeltaPos;
    Engine::Ease showEase = Engine::Ease::Unset;
    Engine::Ease hideEase = Engine::Ease::Unset;
    bool PlayStopOnEnableDisable = false;
    bool ignoreChangeSettings = false;
    bool animScale = false;
    Engine::Vector3 showScale;
    Engine::Vector3 hideScale;
    Engine::Ease scaleEase = Engine::Ease::Unset;
    Engine::Ease scaleEaseHide = Engine::Ease::Unset;
    std::vector<GameState> ShowGameStates;
    bool animRot = false;
    Engine::Vector3 showRot;
    Engine::Vector3 hideRot;
    Engine::Ease rotEase = Engine::Ease::Unset;
    Engine::Ease rotEaseHide = Engine::Ease::Unset;
    bool UseGameStateToShowHide = true;
    bool DisableButtons = true;
    bool EnableDisableObject = true;

    // ---- events ----
    /// Raised at every hide request with whether it is the initialisation's hide.
    Engine::Event<bool> OnWillHideIsInInitParam;
    Engine::DesignerEvent OnWillHide;
    Engine::DesignerEvent OnHide;
    Engine::DesignerEvent OnHideEnd;
    Engine::DesignerEvent OnShow;
    Engine::DesignerEvent OnShowEnd;

    /// Shows with the durations scaled by `durationMultipler` (0 or less: at once).
    virtual void Show(float durationMultipler);
    void Show() { Show(1.0f); }
    void Show(bool now) { Show(now ? 0.0f : 1.0f); }
    void ShowNow() { Show(0.0f); }
    void Hide(float durationMultipler);
    void Hide() { Hide(1.0f); }
    void Hide(bool now) { Hide(now ? 0.0f : 1.0f); }
    void HideNow() { Hide(0.0f); }

    /// Runs once: initialises the panels below, then takes the current state's pose.
    void Init();
    /// Shown or showing.
    bool IsShowed() const { return isShowed; }
    /// A move was requested and has not ended.
    bool IsAnimating() const { return isAnimating; }
    virtual bool CanShow() const { return true; }

    /// The anchored position for an interface rectangle, else the local position.
    Engine::Vector3 LocalPosition() const;
    void SetLocalPosition(const Engine::Vector3& value);
    Engine::Vector3 LocalScale() const;
    void SetLocalScale(const Engine::Vector3& value);
    Engine::Vector3 LocalRotation() const;
    void SetLocalRotation(const Engine::Vector3& eulerDegrees);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameStateChanged(GameState state, const StateArgs& args);
    void ApplyState(GameState state, const StateArgs& args);
    void StopTweens();
    /// Starts a tween of the current move on unscaled time after `delay`.
    Engine::Tween& Track(Engine::Tween tween, float delay);
    void SetAlpha(float alpha);
    float Alpha() const;
    Engine::Tween FadeTween(float to, float duration);
    void SetButtonsInteractable(bool interactable);
    const std::vector<IUIAnimationChildListener*>& ChildListeners();
    void RaiseShowStart();
    void RaiseShowEnd();
    void RaiseHideStart();
    void RaiseHideEnd();
    void PlayShowSound();
    /// The hidden pose without events (the initialisation of a panel never shown).
    void TakeHiddenPoseSilently();

    std::vector<Engine::Ref<Engine::Component>> buttons;
    Engine::Ref<Engine::Material> _materialsGroup;  // a sprite group's shared material
    std::vector<Engine::Tween> showHideTweens;
    std::vector<IUIAnimationChildListener*> childListeners;
    bool childListenersBuilt = false;
    GameState lastState = GameState::LAUNCH;
    std::optional<bool> shownFlag;
    bool isShowed = false;
    bool isAnimating = false;
    bool isInit = false;
    bool isInInitProcess = false;
    bool subscribed = false;
    /// Counts moves, so that an end event of an interrupted move is never raised.
    unsigned move = 0;
};

/// Registers the animation's types (called by the windows area).
void RegisterUiAnimationTypes();

}  // namespace GameCore::UI
