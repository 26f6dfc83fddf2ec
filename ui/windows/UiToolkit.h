#pragma once
// The few engine UI toolkit and sound calls the panels need, in one place.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/math/Math.h"

#include "engine/ui/Canvas.h"

namespace Engine {
class RectTransform;
}  // namespace Engine

namespace GameCore::UI::Toolkit {

/// The object's interface rectangle, or null.
Engine::RectTransform* Rect(Engine::GameObject* object);
Engine::Vector3 AnchoredPosition(const Engine::RectTransform* rect);
void SetAnchoredPosition(Engine::RectTransform* rect, const Engine::Vector3& value);

/// The opacity of the object's canvas group (1 without one).
float GroupAlpha(Engine::GameObject* object);
/// Sets the opacity of the object's canvas group, adding the group when missing.
void SetGroupAlpha(Engine::GameObject* object, float alpha);

/// Every button on and under the object, inactive ones included.
std::vector<Engine::Component*> ButtonsUnder(Engine::GameObject* object);
void SetInteractable(Engine::Component* button, bool interactable);
/// The button on the object, or null.
Engine::Component* ButtonOn(Engine::GameObject* object);
void AddClickListener(Engine::Component* button, Engine::Delegate<void()> listener);
void RemoveClickListener(Engine::Component* button, const Engine::Delegate<void()>& listener);

/// The first canvas on or under the object, or null.
Engine::Canvas* FirstCanvas(Engine::GameObject* object);
Engine::Transform* TransformOf(Engine::Canvas* canvas);

/// Plays a named sound through the sound system's controller (no fade, volume 1,
/// at the origin); an empty name plays nothing. Without a controller (no
/// "SoundsController" template) the controller's lookup logs and nothing plays.
void PlaySound(const std::string& name);

}  // namespace GameCore::UI::Toolkit
