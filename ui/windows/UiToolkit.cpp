/*
 * Wraps the engine's rectangle, canvas group, button and sound calls in free functions that keep
 * no state of their own. Buttons travel as plain components, and each function that needs more
 * casts them back, doing nothing when the cast fails.
 */
#include "ui/windows/UiToolkit.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/sound/Sounds.h"

namespace GameCore::UI::Toolkit {

Engine::RectTransform* Rect(Engine::GameObject* object) {
    return dynamic_cast<Engine::RectTransform*>(object->transform());
}

Engine::Vector3 AnchoredPosition(const Engine::RectTransform* rect) {
    const Engine::Vector2 anchored = rect->anchoredPosition();
    // x and y are anchored while z comes from the local position, since the anchored position has
    // only two axes.
    return {anchored.x, anchored.y, rect->localPosition().z};
}

void SetAnchoredPosition(Engine::RectTransform* rect, const Engine::Vector3& value) {
    rect->SetAnchoredPosition({value.x, value.y});
    // Runs after the anchored position is set and reads the local position afresh, so the new x
    // and y survive when z is written back.
    if (rect->localPosition().z != value.z) {
        Engine::Vector3 local = rect->localPosition();
        local.z = value.z;
        rect->SetLocalPosition(local);
    }
}

float GroupAlpha(Engine::GameObject* object) {
    const auto* group = object->GetComponent<Engine::CanvasGroup>();
    return group ? group->alpha : 1.0f;
}

void SetGroupAlpha(Engine::GameObject* object, float alpha) {
    auto* group = object->GetComponent<Engine::CanvasGroup>();
    // The group is added on the first write only; GroupAlpha reads 1 until then and adds nothing.
    if (!group) group = object->AddComponent<Engine::CanvasGroup>();
    group->alpha = alpha;
}

std::vector<Engine::Component*> ButtonsUnder(Engine::GameObject* object) {
    std::vector<Engine::Component*> out;
    for (Engine::Button* button : object->GetComponentsInChildren<Engine::Button>(true)) out.push_back(button);
    return out;
}

void SetInteractable(Engine::Component* button, bool interactable) {
    // A null or a component that is not a Selectable fails the cast and is ignored.
    if (auto* selectable = dynamic_cast<Engine::Selectable*>(button)) selectable->SetInteractable(interactable);
}

Engine::Component* ButtonOn(Engine::GameObject* object) { return object->GetComponent<Engine::Button>(); }

void AddClickListener(Engine::Component* button, Engine::Delegate<void()> listener) {
    if (auto* b = dynamic_cast<Engine::Button*>(button)) b->onClick.AddListener(std::move(listener));
}

void RemoveClickListener(Engine::Component* button, const Engine::Delegate<void()>& listener) {
    if (auto* b = dynamic_cast<Engine::Button*>(button)) b->onClick.RemoveListener(listener);
}

Engine::Canvas* FirstCanvas(Engine::GameObject* object) { return object->GetComponentInChildren<Engine::Canvas>(true); }
Engine::Transform* TransformOf(Engine::Canvas* canvas) { return canvas->transform(); }

// Returns before the controller is looked up, so an empty name does not cause that lookup.
void PlaySound(const std::string& name) {
    if (name.empty()) return;
    if (GameCore::Sounds::SoundsController* sounds = GameCore::Sounds::SoundsController::Instance())
        sounds->Play(name, 0, 1, Engine::Vector3::Zero());
}

}  // namespace GameCore::UI::Toolkit
