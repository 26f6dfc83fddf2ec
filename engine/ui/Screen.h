#pragma once
// The screen as game code sees it. Headless, the size is whatever was set
// (1080 x 1920 portrait at 420 dpi until someone sets another); canvases follow
// a change at the next frame's input phase. Main thread only; reset with the
// runtime.

#include <cstdint>

namespace Engine {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetResolution(int width, int height, bool fullScreen = true);
    static void SetDpi(float dpi);
    /// Counts changes of size, so layouts can tell when to recompute.
    static uint64_t version();
};

}  // namespace Engine
