/*
 * Holds interface helpers: edge insets for rectangles, a fitter that sizes a rectangle to the
 * screen, a switch for the event system and a back-key event. The fitter converts pixels to canvas
 * units by working out the canvas scaler's factor itself. The event system controller and the back
 * event keep their shared state in function statics.
 */
#include "game_framework/toolbox/UiUtilities.h"

#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "game_framework/toolbox/SceneQuery.h"

namespace GameCore::Utils {

using Engine::RectTransform;
using Engine::Vector2;

void RectTransformExtensions::SetLeft(RectTransform* rect, float value) {
    if (rect) rect->SetOffsetMin(Vector2(value, rect->offsetMin().y));
}

// The offset is measured from the upper right anchor, so an inset is negated: 20 gives an
// offsetMax.x of -20. SetTop does the same for y.
void RectTransformExtensions::SetRight(RectTransform* rect, float value) {
    if (rect) rect->SetOffsetMax(Vector2(-value, rect->offsetMax().y));
}

void RectTransformExtensions::SetTop(RectTransform* rect, float value) {
    if (rect) rect->SetOffsetMax(Vector2(rect->offsetMax().x, -value));
}

void RectTransformExtensions::SetBottom(RectTransform* rect, float value) {
    if (rect) rect->SetOffsetMin(Vector2(rect->offsetMin().x, value));
}

void UIScreenFitter::Start() {
    // The delay is twice the last frame's time, so 0.04 s at 0.02 s a frame.
    Invoke([this] { Resize(); }, 2 * Engine::Time::deltaTime());
}

float UIScreenFitter::ScreenScale(float screenWidth, float screenHeight) const {
    const auto* scaler = GetComponentInParent<Engine::CanvasScaler>(true);
    if (!scaler) return 1;
    const Vector2 reference = scaler->referenceResolution;
    const float match = scaler->matchWidthOrHeight;
    // Blends the two ratios by `match`: a 1600x1200 screen with an 800x1200 reference has ratios 2
    // and 1, giving 2 at match 0, 1 at match 1 and about 1.41 at 0.5.
    const float s = std::pow(screenWidth / reference.x, 1 - match) * std::pow(screenHeight / reference.y, match);
    // A zero reference size can make this infinite or NaN; 0 tells Resize to leave the size alone.
    return std::isfinite(s) && s > 0 ? s : 0;
}

void UIScreenFitter::Resize() {
    auto* rect = dynamic_cast<RectTransform*>(transform());
    if (!rect) return;
    const auto width = static_cast<float>(Engine::Screen::width());
    const auto height = static_cast<float>(Engine::Screen::height());
    const float s = ScreenScale(width, height);
    if (s == 0) return;
    const Vector2 size = rect->sizeDelta();
    rect->SetSizeDelta(Vector2(fitWidth ? width / s : size.x, fitHeight ? height / s : size.y));
}

Engine::Ref<EventSystemController>& EventSystemController::registered() {
    static Engine::Ref<EventSystemController> instance;
    return instance;
}

EventSystemController* EventSystemController::Instance() {
    if (!registered()) registered() = FindObjectOfType<EventSystemController>();
    return registered().Get();
}

// The latest to awake takes over the registration; unlike SceneSingleton, nothing is destroyed.
void EventSystemController::Awake() { registered() = this; }

void EventSystemController::Start() {
    if (auto* own = GetComponent<Engine::EventSystem>()) eventSystem = own;
}

void EventSystemController::SetEventSystem(bool state) {
    if (eventSystem) {
        eventSystem->SetEnabled(state);
        if (inputModule) inputModule->SetEnabled(state);
        if (baseInput) baseInput->SetEnabled(state);
    }
    // Raised even without an event system, so listeners still hear the requested state.
    EventSystemStateChanged.Invoke(state);
}

Engine::Event<>& GameControllerInputManager::OnBackClicked() {
    static Engine::Event<> event;
    static bool hooked = false;
    // The static event outlives a runtime reset, so a reset hook clears its handlers; the flag
    // adds that hook just once.
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&event, nullptr, [] { event.Clear(); }));
    }
    return event;
}

void GameControllerInputManager::Update() {
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape) && OnBackClicked().HasHandlers()) OnBackClicked().Invoke();
}

}  // namespace GameCore::Utils
