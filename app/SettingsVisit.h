#pragma once
// One visit of the settings pages from the build view, as a player pays it
// once: open them with the build view's settings button, tap the quality
// button once, drag the pages to the connection page, wait until that page
// shows its content or its no-connection panel, and close the pages again.
//
// The visit decides; the autoplay acts: each Next() answers what to do this
// frame (nothing, a tap on an object, or a drag), and says in a line what the
// connection page showed.

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/scene/GameObject.h"

namespace GameCore::UI {
class ScrollSnapRect;
}
namespace GamePlay::Monetization {
class InternetConnectionUI;
}

namespace Flarnow {

class SettingsVisit {
public:
    using Report = std::function<void(const std::string&)>;
    /// Frames the connection page may keep loading before the visit goes on without its answer.
    static constexpr int kProbeFrames = 900;

    struct Action {
        enum class Kind { None, Tap, Drag } kind = Kind::None;
        Engine::GameObject* target = nullptr;  // Tap
        Engine::Vector2 from, by;              // Drag: start point and whole movement
    };

    explicit SettingsVisit(Report report) : report_(std::move(report)) {}

    /// Whether the visit has the screen (it is under way and not finished).
    bool Busy() const { return step_ != Step::Idle && step_ != Step::Done; }
    bool Done() const { return step_ == Step::Done; }
    /// What to do this frame; `pressable` says whether a tap on an object would reach it.
    Action Next(const std::function<bool(Engine::GameObject*)>& pressable);

private:
    enum class Step { Idle, Opened, QualityTapped, Dragged, Answered, Done };
    Engine::GameObject* Pages() const;

    Report report_;
    Step step_ = Step::Idle;
    Engine::Ref<Engine::GameObject> pages_;
    Engine::Ref<GameCore::UI::ScrollSnapRect> snap_;
    Engine::Ref<GamePlay::Monetization::InternetConnectionUI> page_;
    int probesBefore_ = 0;
    int waited_ = 0;
};

}  // namespace Flarnow
