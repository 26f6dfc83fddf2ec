/*
 * Holds the one current renderer and, outside headless mode, hooks it into the render phase; a
 * runtime reset drops both the renderer and the installed flag.
 */
#include "engine/media/Renderer.h"

#include "engine/runtime/Runtime.h"

namespace Engine {
namespace {

struct RenderState {
    std::unique_ptr<Renderer> renderer;
    bool installed = false;
};

void ResetRender();

RenderState& State() {
    static RenderState state;
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetRender));
    }
    return state;
}

// Clearing installed lets the next SetRenderer add its system again.
void ResetRender() { State() = RenderState{}; }

}  // namespace

void RenderSystem::SetRenderer(std::unique_ptr<Renderer> renderer) {
    RenderState& s = State();
    s.renderer = renderer ? std::move(renderer) : std::make_unique<NullRenderer>();
    if (!s.installed && !Runtime::Instance().Options().headless) {
        s.installed = true;
        // Looks the renderer up each frame, so a later SetRenderer swaps it without adding a
        // second system.
        Runtime::Instance().AddSystem(FramePhase::Render, [] { State().renderer->RenderFrame(); });
    }
}

Renderer& RenderSystem::Current() {
    if (!State().renderer) State().renderer = std::make_unique<NullRenderer>();
    return *State().renderer;
}

bool RenderSystem::IsActive() { return State().installed; }

}  // namespace Engine
