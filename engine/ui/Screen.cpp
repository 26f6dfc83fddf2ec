/*
 * Holds one screen state that is created on first use, returns to its defaults on a runtime reset
 * and counts changes of size.
 */
#include "engine/ui/Screen.h"

#include "engine/runtime/Runtime.h"

namespace Engine {
namespace {

struct ScreenState {
    int width = 1080, height = 1920;
    float dpi = 420;
    uint64_t version = 1;
};

void ResetScreen();

ScreenState& State() {
    static ScreenState state;
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetScreen));
    }
    return state;
}

void ResetScreen() {
    // The count goes on across a reset; starting again at 1 could match a version a layout has
    // stored and hide the change.
    uint64_t version = State().version + 1;
    State() = ScreenState{};
    State().version = version;
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
float Screen::dpi() { return State().dpi; }
uint64_t Screen::version() { return State().version; }

void Screen::SetResolution(int width, int height, bool) {
    ScreenState& s = State();
    // A repeated size leaves the version alone, so layouts do not recompute for nothing.
    if (width <= 0 || height <= 0 || (width == s.width && height == s.height)) return;
    s.width = width;
    s.height = height;
    ++s.version;
}

void Screen::SetDpi(float dpi) {
    if (dpi > 0) State().dpi = dpi;
}

}  // namespace Engine
