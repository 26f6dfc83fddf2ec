/*
 * Feeds a player's input into the running engine and reads the screen back by object path. Pointer
 * and key actions inject an event and then step a frame, so the engine has run with that input
 * when the call returns. The path readers start at Find and give an empty, zero or false result
 * when the path leads nowhere. Two event handlers keyed to the driver fill its sound and scene
 * records from construction to destruction.
 */
#include "engine/testing/UiDriver.h"

#include "engine/runtime/Application.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/media/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

UiDriver::UiDriver() {
    Input::EnsureInstalled();
    // The handler captures this and is keyed by it, so the destructor can remove it with
    // RemoveTarget; left behind, it would call into a dead driver.
    AudioSource::played().Add(Event<AudioSource*, AudioClip*>::Handler::Keyed(
        this, nullptr, [this](AudioSource* s, AudioClip* c) { OnPlayed(s, c); }));
    SceneManager::sceneLoaded().Add(Event<Scene, LoadSceneMode>::Handler::Keyed(
        this, nullptr, [this](Scene scene, LoadSceneMode) { scenes_.push_back(scene.name()); }));
}

UiDriver::~UiDriver() {
    AudioSource::played().RemoveTarget(this);
    // A driver may outlive the runtime; the scene event is then left alone.
    if (Runtime::Exists()) SceneManager::sceneLoaded().RemoveTarget(this);
}

void UiDriver::OnPlayed(AudioSource* source, AudioClip* clip) {
    // One entry is added for each event, an empty string if need be, so the record's length
    // matches the number of sounds played.
    sounds_.push_back(clip ? clip->name() : source ? source->ObjectName() : std::string());
}

void UiDriver::ClearRecords() {
    sounds_.clear();
    scenes_.clear();
}

const std::vector<std::string>& UiDriver::UrlsOpened() { return Application::OpenedUrls(); }

EventSystem* UiDriver::EnsureEventSystem() {
    if (EventSystem* current = EventSystem::current()) return current;
    return GameObject::Create("EventSystem")->AddComponent<EventSystem>();
}

void UiDriver::Step(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) Runtime::Instance().Step(seconds);
}

void UiDriver::PointerDown(Vector2 screen, int finger) {
    Input::InjectTouchDown(finger, screen);
    Step();
}

void UiDriver::PointerMove(Vector2 screen, int finger) {
    Input::InjectTouchMove(finger, screen);
    Step();
}

void UiDriver::PointerUp(Vector2 screen, int finger) {
    Input::InjectTouchUp(finger, screen);
    Step();
}

void UiDriver::Tap(Vector2 screen, int finger) {
    PointerDown(screen, finger);
    PointerUp(screen, finger);
}

bool UiDriver::Tap(const std::string& path) {
    GameObject* go = Find(path);
    // Checked before tapping, because ScreenCenter answers (0, 0) for such an object and the tap
    // would land there.
    if (!go || !dynamic_cast<RectTransform*>(go->transform())) return false;
    Tap(ScreenCenter(path));
    return true;
}

void UiDriver::Drag(Vector2 from, Vector2 to, float seconds, int steps, int finger) {
    // At least one step, which also keeps the division below away from zero.
    steps = steps < 1 ? 1 : steps;
    // The moves alone share the given time. By default that is 0.25 s / 10 = 0.025 s a frame, and
    // with the down and up frames the drag takes 12 frames, or 0.3 s.
    const double frame = seconds > 0 ? seconds / steps : 1.0 / 60.0;
    Input::InjectTouchDown(finger, from);
    Step(1, frame);
    for (int i = 1; i <= steps; ++i) {
        // Counting starts at 1 because the touch is already down at `from`; the last move has
        // factor 1, so the finger is at `to` for a frame before it lifts.
        Input::InjectTouchMove(finger, Vector2::Lerp(from, to, static_cast<float>(i) / steps));
        Step(1, frame);
    }
    Input::InjectTouchUp(finger, to);
    Step(1, frame);
}

void UiDriver::PressKey(KeyCode key) {
    Input::InjectKeyDown(key);
    Step();
    Input::InjectKeyUp(key);
    Step();
}

GameObject* UiDriver::Find(const std::string& path) {
    const size_t slash = path.find('/');
    // Without a slash, find gives npos and substr takes the whole path as the root's name.
    const std::string rootName = path.substr(0, slash);
    for (const auto& scene : Runtime::Instance().Scenes().All()) {
        // The templates scene is passed over so that a path never resolves to one of its objects.
        if (!scene->loaded || scene->handle == Runtime::Instance().Scenes().Templates()) continue;
        for (GameObject* root : scene->roots) {
            if (!root->IsAlive() || root->name() != rootName) continue;
            if (slash == std::string::npos) return root;
            // When this root lacks the child, the search goes on, so a later root of the same name
            // can still match.
            if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    }
    return nullptr;
}

Vector2 UiDriver::ScreenCenter(const std::string& path) {
    GameObject* go = Find(path);
    auto* rt = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
    if (!rt) return {};
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // Corners 0 and 2 are opposite, so their midpoint is the centre even of a rotated rect. World
    // coordinates are used as screen points directly, with no camera projection.
    return Vector2((corners[0] + corners[2]) * 0.5f);
}

std::string UiDriver::Text(const std::string& path) {
    GameObject* go = Find(path);
    if (!go) return {};
    Label* label = go->GetComponent<Label>();
    if (!label) label = go->GetComponentInChildren<Label>(true);
    return label ? label->text() : std::string();
}

float UiDriver::EffectiveAlpha(const std::string& path) {
    GameObject* go = Find(path);
    if (!go) return 0;
    const Graphic* g = go->GetComponent<Graphic>();
    // Alphas multiply: a graphic at 0.5 under a group at 0.5 gives 0.25. An object without a
    // graphic counts as 1, so its groups alone decide.
    return (g ? g->color.a : 1.0f) * CanvasGroup::EffectiveAlpha(go);
}

bool UiDriver::IsVisible(const std::string& path) {
    GameObject* go = Find(path);
    if (!go || !go->activeInHierarchy()) return false;
    if (const Graphic* g = go->GetComponent<Graphic>(); g && !g->enabled()) return false;
    // The walk starts at the object and goes up to its root: one disabled canvas on the way hides
    // it, even when a nearer canvas is enabled.
    for (Transform* t = go->transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (!c->enabled()) return false;
    return EffectiveAlpha(path) > 0;
}

bool UiDriver::IsInteractable(const std::string& path) {
    GameObject* go = Find(path);
    const Selectable* s = go ? go->GetComponent<Selectable>() : nullptr;
    return s && s->IsInteractable();
}

Vector2 UiDriver::AnchoredPosition(const std::string& path) {
    GameObject* go = Find(path);
    auto* rt = go ? dynamic_cast<RectTransform*>(go->transform()) : nullptr;
    return rt ? rt->anchoredPosition() : Vector2();
}

}  // namespace Engine
