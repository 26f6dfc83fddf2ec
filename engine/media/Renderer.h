#pragma once
// The seam for drawing: a renderer walks the canvases (Canvas::Active) and the
// cameras (Camera::allCameras) once per frame in the render phase. The model
// never calls drawing code itself, so a desktop window is a new Renderer and
// nothing else. The render system runs only when the runtime is not headless;
// with no renderer set it uses the null one.

#include <memory>

namespace Engine {

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws one frame of the current scene state.
    virtual void RenderFrame() = 0;
};

/// Draws nothing; counts frames.
class NullRenderer final : public Renderer {
public:
    void RenderFrame() override { ++frames; }
    int frames = 0;
};

class RenderSystem {
public:
    /// Installs `renderer` (null: the null renderer) and, when not headless,
    /// the render-phase system that calls it. Main thread; reset with the runtime.
    static void SetRenderer(std::unique_ptr<Renderer> renderer);
    static Renderer& Current();
    /// Whether a render system runs in this runtime (false headless).
    static bool IsActive();
};

}  // namespace Engine
