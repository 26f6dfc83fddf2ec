#pragma once
// Touches, mouse and keys, with the frame semantics game code expects: a key
// pressed in a frame reads GetKeyDown true for exactly that frame, GetKey while
// held, GetKeyUp in the frame of release. Every state comes from injected
// events (tests, the test driver, a future desktop shell); injections are
// queued and take effect, in order, in the next frame's input phase (before
// pointer events are routed to the UI and before Start and Update).
//
// The mouse follows the first touch: its position is that touch's, and button 0
// is held while it is down. Routed UI pointer events come from touches and from
// injected mouse events, never twice for one press.
//
// Main thread only; everything is cleared at Runtime::Reset.

#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

enum class KeyCode {
    None,
    Backspace, Tab, Return, Escape, Space, Delete,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UpArrow, DownArrow, RightArrow, LeftArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Slash,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

/// One pointer event of the current frame, in injection order (read by the event system).
struct PointerInput {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int pointerId = 0;  // finger id, or -1 - button for the mouse
    Vector2 position;
};

class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    static Vector3 mousePosition();
    /// Button 0 is the primary button (and the first touch).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static int touchCount();
    /// The touch at `index` (0 .. touchCount-1); a default touch when out of range.
    static Touch GetTouch(int index);
    static bool touchSupported() { return true; }

    /// This frame's pointer events, in order.
    static const std::vector<PointerInput>& PointerEvents();

    // ---- injection (takes effect at the next input phase) ----
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    static void InjectTouchDown(int fingerId, Vector2 position);
    static void InjectTouchMove(int fingerId, Vector2 position);
    static void InjectTouchUp(int fingerId, Vector2 position);
    static void InjectMouseMove(Vector2 position);
    static void InjectMouseDown(int button, Vector2 position);
    static void InjectMouseUp(int button, Vector2 position);

    /// Installs the input phase systems of the current runtime (idempotent).
    static void EnsureInstalled();
};

}  // namespace Engine
