/*
 * Runs the scene's fog distances from one pair of values to another and back, as a blink started
 * by a listed game state or by a direct call. ShowBlink, Middle and End follow one another, each
 * later phase started by the completion of the tween before it, and each raises its event.
 * isShowed covers the whole run, so requests made meanwhile are dropped. The fog settings are
 * global, so the component remembers whether fog was on and switches it off again if it was not.
 */
#include "ui/helpers/FogBlink.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"
#include "engine/media/Rendering.h"
#include "game_framework/GameController.h"

namespace GameCore::UI {

using Engine::RenderSettings;

void UiFogBlink::Start() {
    GameController::OnGameStateChangedEvent.Add(this, &UiFogBlink::OnStateChanged);
    // The current state may have been entered before this object subscribed, so it is checked once
    // by hand.
    if (!ShowGameStates.empty()) Evaluate(GameController::Instance().CurrentGameState());
}

// The event is static and outlives this object, so the handler has to be removed. If a blink is
// running, its tweens are killed because their callbacks hold this pointer, and the fog is put
// back at once, without raising OnBlinkHide.
void UiFogBlink::OnDestroy() {
    GameController::OnGameStateChangedEvent.Remove(this, &UiFogBlink::OnStateChanged);
    if (!isShowed) return;
    KillTweens();
    RenderSettings::SetFogStartDistance(fromFogStart);
    RenderSettings::SetFogEndDistance(fromFogEnd);
    if (!fogStatus) RenderSettings::SetFog(false);
    isShowed = false;
}

void UiFogBlink::OnStateChanged(GameState state, const StateArgs&) { Evaluate(state); }

// A state outside the list does nothing; in particular it does not cut short a running blink.
void UiFogBlink::Evaluate(GameState state) {
    if (std::find(ShowGameStates.begin(), ShowGameStates.end(), state) != ShowGameStates.end()) ShowBlink(1);
}

void UiFogBlink::KillTweens() {
    for (auto& tween : usedTweens) tween.Kill();
    usedTweens.clear();
}

void UiFogBlink::ShowBlink(float multiplier) {
    // Must come before fogStatus is read. A second call during a blink would otherwise record the
    // blink's own fog as having been on, and End() would leave it on.
    if (isShowed) return;
    durationMultiplier = multiplier;
    isShowed = true;
    // End() does not clear usedTweens, so the handles of the last way back are dropped here.
    KillTweens();
    fogStatus = RenderSettings::fog();
    if (!fogStatus) {
        RenderSettings::SetFogMode(Engine::FogMode::Linear);
        RenderSettings::SetFog(true);
    }
    RenderSettings::SetFogColor(fogColor);
    OnBlinkStart.Invoke();
    // With a multiplier of 0 or less no tween is made: Middle() and then End() run inside this
    // call, so all three events are raised before it returns.
    if (multiplier <= 0) {
        RenderSettings::SetFogStartDistance(toFogStart);
        RenderSettings::SetFogEndDistance(toFogEnd);
        Middle();
        return;
    }
    // The multiplier scales the duration but not the delay: a showDuration of 0.4 s at 0.5 takes
    // 0.2 s, after the full showDelay.
    float duration = showDuration * multiplier;
    // Starts from the configured distance, whatever the fog had before, and on unscaled time, so
    // it also runs while the game is paused. Both tweens have the same delay and duration; only
    // this one has a completion callback, so Middle() runs once.
    Engine::Tween start = Engine::Tweens::To(RenderSettings::fogStartDistance, RenderSettings::SetFogStartDistance,
                                             toFogStart, duration)
                              .From(fromFogStart)
                              .SetEase(showEase)
                              .SetUnscaled()
                              .SetDelay(showDelay)
                              .SetTarget(this)
                              .OnComplete([this] { Middle(); });
    Engine::Tween end = Engine::Tweens::To(RenderSettings::fogEndDistance, RenderSettings::SetFogEndDistance, toFogEnd,
                                           duration)
                            .From(fromFogEnd)
                            .SetEase(showEase)
                            .SetUnscaled()
                            .SetDelay(showDelay)
                            .SetTarget(this);
    usedTweens = {start, end};
}

// The event is raised before the way back begins. The multiplier comes from the stored field,
// because a tween callback passes no argument.
void UiFogBlink::Middle() {
    OnBlinkMiddle.Invoke();
    KillTweens();
    if (durationMultiplier <= 0) {
        RenderSettings::SetFogStartDistance(fromFogStart);
        RenderSettings::SetFogEndDistance(fromFogEnd);
        End();
        return;
    }
    float duration = hideDuration * durationMultiplier;
    // Has no From(), unlike the way in: it continues from the distance the fog has now.
    Engine::Tween start = Engine::Tweens::To(RenderSettings::fogStartDistance, RenderSettings::SetFogStartDistance,
                                             fromFogStart, duration)
                              .SetEase(hideEase)
                              .SetUnscaled()
                              .SetDelay(hideDelay)
                              .SetTarget(this)
                              .OnComplete([this] { End(); });
    Engine::Tween end = Engine::Tweens::To(RenderSettings::fogEndDistance, RenderSettings::SetFogEndDistance, fromFogEnd,
                                           duration)
                            .SetEase(hideEase)
                            .SetUnscaled()
                            .SetDelay(hideDelay)
                            .SetTarget(this);
    usedTweens = {start, end};
}

// isShowed is cleared last, so a ShowBlink() called by an OnBlinkHide listener is still refused.
void UiFogBlink::End() {
    if (!fogStatus) RenderSettings::SetFog(false);
    OnBlinkHide.Invoke();
    isShowed = false;
}

void RegisterFogBlinkTypes() {
    using Engine::TypeRegistry;
    // ShowBlink is overloaded, so the cast at the end of the chain picks the version without
    // arguments for calls by name.
    TypeRegistry::Class<UiFogBlink>("GameCore.UI.UiFogBlink")
        .Base<Engine::MonoBehaviour>()
        .Field<&UiFogBlink::showDelay>("showDelay")
        .Field<&UiFogBlink::hideDelay>("hideDelay")
        .Field<&UiFogBlink::showDuration>("showDuration")
        .Field<&UiFogBlink::hideDuration>("hideDuration")
        .Field<&UiFogBlink::fromFogStart>("fromFogStart")
        .Field<&UiFogBlink::fromFogEnd>("fromFogEnd")
        .Field<&UiFogBlink::toFogStart>("toFogStart")
        .Field<&UiFogBlink::toFogEnd>("toFogEnd")
        .Field<&UiFogBlink::showEase>("showEase")
        .Field<&UiFogBlink::hideEase>("hideEase")
        .Field<&UiFogBlink::fogColor>("fogColor")
        .Field<&UiFogBlink::ShowGameStates>("ShowGameStates")
        .Field<&UiFogBlink::OnBlinkStart>("OnBlinkStart")
        .Field<&UiFogBlink::OnBlinkMiddle>("OnBlinkMiddle")
        .Field<&UiFogBlink::OnBlinkHide>("OnBlinkHide")
        .Method<static_cast<void (UiFogBlink::*)()>(&UiFogBlink::ShowBlink)>("ShowBlink");
}

}  // namespace GameCore::UI
