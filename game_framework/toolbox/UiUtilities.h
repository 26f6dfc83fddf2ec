#pragma once
// Interface helpers: offset setters for rectangles, a component fitting a
// rectangle to the screen, a switch for the interface event system, and the
// relay of the back key.

#include "engine/scene/Component.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/toolbox/EventChannels.h"

namespace GameCore::Utils {

/// Edge setters in the sense of the designer's inspector: each moves one edge
/// of the rectangle and keeps the other coordinate of that offset. A null
/// rectangle is left alone.
struct RectTransformExtensions {
    /// Minimum offset x = `value`.
    static void SetLeft(Engine::RectTransform* rect, float value);
    /// Maximum offset x = -`value`.
    static void SetRight(Engine::RectTransform* rect, float value);
    /// Maximum offset y = -`value`.
    static void SetTop(Engine::RectTransform* rect, float value);
    /// Minimum offset y = `value`.
    static void SetBottom(Engine::RectTransform* rect, float value);
};

/// Sizes its rectangle to the screen in the units of the canvas scaler above
/// it, shortly after it starts (after twice the current frame time).
class UIScreenFitter : public Engine::MonoBehaviour {
public:
    bool fitWidth = false;
    bool fitHeight = false;

    void Start() override;
    /// With s = (screen width / reference width)^(1 - match) x
    /// (screen height / reference height)^match, the width becomes screen
    /// width / s (when `fitWidth`) and the height screen height / s (when
    /// `fitHeight`). Without a scaler s is 1. When s is not a positive finite
    /// number (an empty screen or reference size) the rectangle is kept.
    void Resize();
    /// The factor s for the given screen; 0 when it cannot be computed.
    float ScreenScale(float screenWidth, float screenHeight) const;
};

/// Turns the interface event system of its object on and off together with
/// its input components, and announces the change.
class EventSystemController : public Engine::MonoBehaviour {
public:
    /// The registered controller; searched for in the scene when none is.
    static EventSystemController* Instance();

    Events::BoolEvent EventSystemStateChanged;
    Engine::Ref<Engine::EventSystem> eventSystem;
    /// The input module and the input source (the engine reads input in the
    /// event system itself, so these are whatever the designer bound, if anything).
    Engine::Ref<Engine::Behaviour> inputModule;
    Engine::Ref<Engine::Behaviour> baseInput;

    void Awake() override;
    /// Takes the event system of its object (the bound one when there is none).
    void Start() override;
    /// With an event system: enables or disables it and the bound input
    /// components; then raises EventSystemStateChanged(state).
    void SetEventSystem(bool state);

private:
    static Engine::Ref<EventSystemController>& registered();
};

/// Raises OnBackClicked in every frame in which the back key (escape) went down.
class GameControllerInputManager : public Engine::MonoBehaviour {
public:
    /// Shared by every manager; cleared when the runtime resets.
    static Engine::Event<>& OnBackClicked();
    void Update() override;
};

}  // namespace GameCore::Utils
