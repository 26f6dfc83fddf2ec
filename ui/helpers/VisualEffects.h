#pragma once
// Small decorations of interface elements: a fade-in by a designer curve that
// can lock input while it runs, looping colour tweens (on enable, or started
// and stopped by editor-wired calls), a pulsing badge and an image tinted by
// the game state. Frame-driven ones run on scaled frame time; tweens on the
// tween facility's default (scaled) time. Main thread only.

#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Material.h"
#include "game_framework/GameState.h"

namespace GameCore::UI {

/// Plays a sprite sheet on its image's own copy of the material: `speed`
/// frames per second, left to right, the top row first (rows count 0, -1, -2).
class AnimatedImage : public Engine::MonoBehaviour {
public:
    Engine::Vector2 sheetSize{1, 1};  ///< columns, rows; each at least 1
    Engine::Vector2 currentFrame;     ///< column, row (0 or below)
    float speed = 1;                  ///< frames per second
    float timeCounter = 0;

    /// The image's own material, copied on first use (null without an image).
    Engine::Material* Material();
    void Awake() override;
    void Update() override;

private:
    bool SheetUsable();
    Engine::Ref<Engine::Image> _image;
    Engine::Ref<Engine::Material> _mat;
    bool warned = false;
};

/// Fades its canvas group in along `animCurve` (alpha over seconds) each time it is enabled.
class DelayedUIElement : public Engine::MonoBehaviour {
public:
    Engine::AnimationCurve animCurve;
    bool blockInput = false;
    bool isAnimating = false;
    float animationCounter = 0;   ///< seconds since the fade began
    float animationDuration = 0;  ///< seconds: the time of the curve's last key

    Engine::CanvasGroup* canvasGroup();
    void OnEnable() override;
    void Update() override;

private:
    Engine::Ref<Engine::CanvasGroup> _canvsGroup;
};

/// Tweens its image from startColor to endColor each time it is enabled.
class FadingImage : public Engine::MonoBehaviour {
public:
    Engine::Color startColor = Engine::Color::White();
    Engine::Color endColor = Engine::Color::White();
    float duration = 1;  ///< seconds of one loop
    Engine::Ease ease = Engine::Ease::Unset;
    int loopCount = -1;  ///< -1: endless
    Engine::LoopType loopType = Engine::LoopType::Restart;
    Engine::Ref<Engine::Image> img;
    Engine::Tween tween;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

/// A colour tween of its image, started on enable (autoPlay) or by Play().
class ImageAnimation : public Engine::MonoBehaviour {
public:
    bool autoPlay = true;
    bool useColor = false;
    Engine::Color startColor = Engine::Color::White();
    Engine::Color endColor = Engine::Color::White();
    float colorDuration = 1;  ///< seconds of one loop
    Engine::Ease colorEase = Engine::Ease::Unset;
    int colorLoops = -1;      ///< -1: endless
    Engine::LoopType colorLoopType = Engine::LoopType::Yoyo;
    Engine::Tween colorTween;

    Engine::Image* image();
    void Play();
    void Stop();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Image> _image;
};

/// Tints its image by the current game state: the first entry of the new state wins.
class GameStateImage : public Engine::MonoBehaviour {
public:
    struct GameStateColor {
        GameState state = GameState::ANY;
        Engine::Color color = Engine::Color::White();
    };
    std::vector<GameStateColor> gameStateColors;
    Engine::Ref<Engine::Image> img;

    void Start() override;
    void OnDestroy() override;
    void OnStateChanged(GameState state, const StateArgs& args);
};

void RegisterVisualEffectTypes();

}  // namespace GameCore::UI

namespace UI {

/// A badge that pulses its content's scale back and forth while playing.
class RedDot : public Engine::MonoBehaviour {
public:
    float duration = 0.5f;  ///< seconds of one way of the pulse
    Engine::Ref<Engine::Transform> content;
    float scale = 1.2f;     ///< the pulse's scale factor
    Engine::Tween animation;
    Engine::Vector3 initScale{1, 1, 1};

    void Awake() override;
    void Play();
    void Stop();
    void OnDisable() override;
};

}  // namespace UI
