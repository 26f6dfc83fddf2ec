#pragma once
// Plays the developer panels the way a tester does, before the autoplay takes
// over: on the first screen after the start-up (the level map, or the level the
// splash loaded) it opens the level panel (F1), steps to the level the map
// would start and loads it; in that level it opens the chunk panel (F2),
// steps to the chunk after the current one and restarts the level there. Every
// action goes through the same input the touch screen and keyboard give. The
// panels are the debug canvas template "UI/Debug/DebugCanvas", made when the
// driver starts and kept across scene loads.

#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"

namespace Flarnow {

class DebugPanelDriver {
public:
    static constexpr const char* TemplatePath = "UI/Debug/DebugCanvas";

    /// `line` prints an event line. Fails (Ok() false, `line` told why) when the template is missing.
    explicit DebugPanelDriver(std::function<void(const std::string&)> line);
    ~DebugPanelDriver();
    DebugPanelDriver(const DebugPanelDriver&) = delete;
    DebugPanelDriver& operator=(const DebugPanelDriver&) = delete;

    bool Ok() const { return static_cast<bool>(canvas_); }
    /// Both panels were used; the autoplay may go on.
    bool Done() const { return step_ == Step::Done || !Ok(); }

private:
    enum class Step {
        WaitMap, OpenLevelPanel, OpenLevelWindow, ChooseLevel, LoadLevel, CloseLevelPanel,
        WaitLevel, OpenChunkPanel, OpenChunkWindow, ChooseChunk, LoadChunk, CloseChunkPanel, Done
    };
    void Tick();
    bool Tap(const std::string& path);
    void Key(Engine::KeyCode key);

    std::function<void(const std::string&)> line_;
    Engine::Ref<Engine::GameObject> canvas_;
    int systemId_ = 0;
    Step step_ = Step::WaitMap;
    int wait_ = 0;
    bool fingerDown_ = false;
    Engine::Vector2 tapPoint_;
    Engine::KeyCode keyDown_ = Engine::KeyCode::None;
    int targetChunk_ = 0;
};

}  // namespace Flarnow
