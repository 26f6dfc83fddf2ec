/*
 * Turns injected key, touch and mouse events into the per-frame state that game code polls. The
 * Inject methods only append to a queue; once a frame ProcessInput clears the previous frame's
 * edges, passes the queued events to Apply in order, and then derives the mouse from the first
 * touch. The getters read the resulting State, which is shared through S() and replaced whole when
 * the runtime resets.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>

#include "engine/runtime/Runtime.h"

namespace Engine {
namespace {

struct Raw {
    enum class Kind { KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, MouseMove, MouseDown, MouseUp };
    Kind kind;
    int id = 0;  // key, finger or button
    Vector2 position;
};

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;

// The held arrays last across frames, while down, up and events describe the current frame only.
struct State {
    std::vector<Raw> queue;
    std::array<bool, kKeys> held{}, down{}, up{};
    std::vector<Touch> touches;
    std::vector<PointerInput> events;
    Vector2 mouse;
    std::array<bool, kButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    bool installed = false;
};

void ResetInput();

State& S() {
    static State state;
    // Kept outside State because a reset replaces State, and a flag inside it would make S()
    // subscribe again after each reset.
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetInput));
    }
    return state;
}

// This also clears installed, so the next EnsureInstalled registers ProcessInput again.
void ResetInput() { S() = State{}; }

// KeyCode::None and values out of range share slot 0, which Apply does not set, so 0 can stand for
// no key.
int KeyIndex(KeyCode key) {
    int i = static_cast<int>(key);
    return i > 0 && i < kKeys ? i : 0;
}

Touch* FindTouch(int finger) {
    for (Touch& t : S().touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

void Apply(const Raw& e) {
    State& s = S();
    switch (e.kind) {
        case Raw::Kind::KeyDown:
            // A repeated key-down without a release between is ignored and gives no second down
            // edge.
            if (int k = KeyIndex(static_cast<KeyCode>(e.id)); k && !s.held[k]) s.held[k] = s.down[k] = true;
            break;
        case Raw::Kind::KeyUp:
            // The down edge is left alone: a press and release queued for the same frame read as
            // GetKeyDown and GetKeyUp true but GetKey false.
            if (int k = KeyIndex(static_cast<KeyCode>(e.id)); k && s.held[k]) {
                s.held[k] = false;
                s.up[k] = true;
            }
            break;
        case Raw::Kind::TouchDown: {
            if (FindTouch(e.id)) break;
            s.touches.push_back(Touch{e.id, e.position, {}, TouchPhase::Began, 1});
            s.events.push_back({PointerInput::Kind::Down, e.id, e.position});
            break;
        }
        case Raw::Kind::TouchMove:
            if (Touch* t = FindTouch(e.id); t && t->phase != TouchPhase::Ended) {
                // Moves within a frame add up: a stationary touch going from x 0 to 3 and then to
                // 5 ends with a delta of 3 + 2 = 5.
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
                // Began must survive a move in the same frame, because ProcessInput takes the
                // mouse-down edge from that phase.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                s.events.push_back({PointerInput::Kind::Move, e.id, e.position});
            }
            break;
        case Raw::Kind::TouchUp:
            if (Touch* t = FindTouch(e.id); t && t->phase != TouchPhase::Ended) {
                t->deltaPosition = t->deltaPosition + (e.position - t->position);
                t->position = e.position;
                // The touch stays listed as Ended for the rest of the frame, so game code can see
                // the release; the next ProcessInput removes it.
                t->phase = TouchPhase::Ended;
                s.events.push_back({PointerInput::Kind::Up, e.id, e.position});
            }
            break;
        case Raw::Kind::MouseMove:
            s.mouse = e.position;
            s.events.push_back({PointerInput::Kind::Move, -1, e.position});
            break;
        case Raw::Kind::MouseDown:
            if (e.id < 0 || e.id >= kButtons || s.mouseHeld[e.id]) break;
            s.mouse = e.position;
            s.mouseHeld[e.id] = s.mouseDown[e.id] = true;
            // Buttons 0, 1 and 2 become pointers -1, -2 and -3, apart from finger ids of zero and
            // above.
            s.events.push_back({PointerInput::Kind::Down, -1 - e.id, e.position});
            break;
        case Raw::Kind::MouseUp:
            if (e.id < 0 || e.id >= kButtons || !s.mouseHeld[e.id]) break;
            s.mouse = e.position;
            s.mouseHeld[e.id] = false;
            s.mouseUp[e.id] = true;
            s.events.push_back({PointerInput::Kind::Up, -1 - e.id, e.position});
            break;
    }
}

/// The input phase: last frame's edges expire, then queued injections apply in order.
void ProcessInput() {
    State& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
    s.events.clear();
    // Must be read before the erase below, which may remove the last touch.
    const bool primaryWasTouch = !s.touches.empty();
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::Zero();
    }
    std::vector<Raw> queue;
    // Apply walks a local batch, so the shared queue is free to collect events for the next frame.
    queue.swap(s.queue);
    for (const Raw& e : queue) Apply(e);
    queue.clear();
    if (s.queue.empty()) s.queue.swap(queue);  // keep the buffer
    // The mouse follows the first touch.
    if (!s.touches.empty()) {
        // Touches are appended as they begin, so the front one is the oldest still listed.
        const Touch& first = s.touches.front();
        // Only polled mouse state changes here. Apply has already recorded the touch's pointer
        // event under its finger id, and adding one for the mouse would report the press twice.
        s.mouse = first.position;
        const bool held = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
        if (first.phase == TouchPhase::Began) s.mouseDown[0] = true;
        if (!held) s.mouseUp[0] = true;
        s.mouseHeld[0] = held;
    } else if (primaryWasTouch) {
        s.mouseHeld[0] = false;
    }
}

void Queue(Raw e) {
    // Without the installed system the queue would not be drained, and a reset may have cleared
    // the installation.
    Input::EnsureInstalled();
    S().queue.push_back(e);
}

}  // namespace

void Input::EnsureInstalled() {
    State& s = S();
    if (s.installed) return;
    // A second registration would run ProcessInput twice in a frame, and the second run would wipe
    // the edges set by the first.
    s.installed = true;
    Runtime::Instance().AddSystem(FramePhase::Input, &ProcessInput, -100);
}

// Slot 0 is a valid index, so the array read is in range even for an unknown key; the second test
// makes the answer false.
bool Input::GetKey(KeyCode key) { return S().held[KeyIndex(key)] && KeyIndex(key); }
bool Input::GetKeyDown(KeyCode key) { return S().down[KeyIndex(key)] && KeyIndex(key); }
bool Input::GetKeyUp(KeyCode key) { return S().up[KeyIndex(key)] && KeyIndex(key); }
bool Input::anyKey() {
    // Starts at 1 to skip the no-key slot. Button 0 counts as a key here, and so does a first
    // touch, which holds that button.
    return std::any_of(S().held.begin() + 1, S().held.end(), [](bool b) { return b; }) || GetMouseButton(0);
}
bool Input::anyKeyDown() {
    return std::any_of(S().down.begin() + 1, S().down.end(), [](bool b) { return b; }) || GetMouseButtonDown(0);
}

Vector3 Input::mousePosition() { return S().mouse.ToVector3(); }
// The range test comes first, so a bad button number gives false without touching the array.
bool Input::GetMouseButton(int button) { return button >= 0 && button < kButtons && S().mouseHeld[button]; }
bool Input::GetMouseButtonDown(int button) { return button >= 0 && button < kButtons && S().mouseDown[button]; }
bool Input::GetMouseButtonUp(int button) { return button >= 0 && button < kButtons && S().mouseUp[button]; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) return {};
    return S().touches[index];
}
// Refers to the live list, which the next ProcessInput clears, so a caller that needs the events
// longer must copy them.
const std::vector<PointerInput>& Input::PointerEvents() { return S().events; }

// Keys travel as plain integers and are checked in Apply, so injecting KeyCode::None is queued but
// has no effect.
void Input::InjectKeyDown(KeyCode key) { Queue({Raw::Kind::KeyDown, static_cast<int>(key), {}}); }
void Input::InjectKeyUp(KeyCode key) { Queue({Raw::Kind::KeyUp, static_cast<int>(key), {}}); }
void Input::InjectTouchDown(int fingerId, Vector2 p) { Queue({Raw::Kind::TouchDown, fingerId, p}); }
void Input::InjectTouchMove(int fingerId, Vector2 p) { Queue({Raw::Kind::TouchMove, fingerId, p}); }
void Input::InjectTouchUp(int fingerId, Vector2 p) { Queue({Raw::Kind::TouchUp, fingerId, p}); }
void Input::InjectMouseMove(Vector2 p) { Queue({Raw::Kind::MouseMove, 0, p}); }
void Input::InjectMouseDown(int button, Vector2 p) { Queue({Raw::Kind::MouseDown, button, p}); }
void Input::InjectMouseUp(int button, Vector2 p) { Queue({Raw::Kind::MouseUp, button, p}); }

}  // namespace Engine
