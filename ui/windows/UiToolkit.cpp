#include "ui/windows/UiToolkit.h"

#include "engine/GameObject.h"

// Until the engine UI toolkit joins the build, panels move by their local
// position and have no opacity holder, buttons or canvas to look up.

namespace GameCore::UI::Toolkit {

Engine::RectTransform* Rect(Engine::GameObject*) { return nullptr; }
Engine::Vector3 AnchoredPosition(const Engine::RectTransform*) { return {}; }
void SetAnchoredPosition(Engine::RectTransform*, const Engine::Vector3&) {}
float GroupAlpha(Engine::GameObject*) { return 1; }
void SetGroupAlpha(Engine::GameObject*, float) {}
std::vector<Engine::Component*> ButtonsUnder(Engine::GameObject*) { return {}; }
void SetInteractable(Engine::Component*, bool) {}
Engine::Canvas* FirstCanvas(Engine::GameObject*) { return nullptr; }
Engine::Transform* TransformOf(Engine::Canvas*) { return nullptr; }
void PlaySound(const std::string&) {}
Engine::Component* ButtonOn(Engine::GameObject*) { return nullptr; }
void AddClickListener(Engine::Component*, Engine::Delegate<void()>) {}
void RemoveClickListener(Engine::Component*, const Engine::Delegate<void()>&) {}

}  // namespace GameCore::UI::Toolkit
