#pragma once
// A scene transition through the scene fog: when the game enters one of the
// listed states, linear fog closes in on the camera (start and end distances
// pulled from the open values to the closed ones), the middle event lets the
// scene change behind it, and the fog opens again. A scene without fog gets
// linear fog for the blink only. Tweens run on unscaled time; a state change
// during a blink is ignored. When the component is destroyed mid-blink its
// tweens die with it and the fog is put back open (switched off again when
// the scene had none), so no blink leaves the scene fogged in. Main thread only.

#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/math/Math.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Tween.h"
#include "game_framework/GameState.h"

namespace GameCore::UI {

class UiFogBlink : public Engine::MonoBehaviour {
public:
    float showDelay = 0;       ///< seconds before the fog closes
    float hideDelay = 0;       ///< seconds before it opens
    float showDuration = 0.5f; ///< seconds of closing
    float hideDuration = 0.5f; ///< seconds of opening
    float fromFogStart = 50;   ///< open fog, world units
    float fromFogEnd = 100;
    float toFogStart = 0;      ///< closed fog, world units
    float toFogEnd = 0.01f;
    Engine::Ease showEase = Engine::Ease::Unset;
    Engine::Ease hideEase = Engine::Ease::Unset;
    Engine::Color fogColor{0, 0, 0, 0};
    std::vector<GameState> ShowGameStates;
    Engine::DesignerEvent OnBlinkStart, OnBlinkMiddle, OnBlinkHide;
    bool fogStatus = false;
    float durationMultiplier = 1;
    std::vector<Engine::Tween> usedTweens;

    bool IsShowed() const { return isShowed; }
    void ShowBlink() { ShowBlink(1); }
    /// Durations times `multiplier`; 0 or less: at once.
    void ShowBlink(float multiplier);

    void Start() override;
    void OnDestroy() override;

private:
    void OnStateChanged(GameState state, const StateArgs& args);
    void Evaluate(GameState state);
    void KillTweens();
    void Middle();
    void End();
    bool isShowed = false;
};

void RegisterFogBlinkTypes();

}  // namespace GameCore::UI
