#pragma once
// PlayableDirector: the stand-in of a timeline player. It keeps a play head
// over `duration` seconds and moves it every frame by the scaled frame time
// times the speed of its root playable while playing. Timelines themselves
// (tracks, clips, bindings) are not modelled: a director is a clock that game
// code starts, pauses, scrubs and speeds up or slows down.
//
// At the end of the timeline: Hold keeps the head at the end and goes on
// "playing"; Loop wraps around; None stops (the head back to 0) and raises
// stopped. Main thread only.

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class DirectorWrapMode { Hold, Loop, None };
enum class PlayState { Paused, Playing };

class PlayableDirector : public Behaviour {
public:
    bool playOnAwake = true;
    double duration = 1;  ///< seconds of the timeline, >= 0
    DirectorWrapMode extrapolationMode = DirectorWrapMode::None;

    Event<PlayableDirector*> played;
    Event<PlayableDirector*> paused;
    Event<PlayableDirector*> stopped;

    void Play();
    void Pause();
    /// Stops and puts the head back to 0.
    void Stop();
    /// Continues a paused director.
    void Resume();

    PlayState state() const { return state_; }
    double time() const { return time_; }
    /// Moves the head (clamped to 0..duration).
    void SetTime(double seconds);

    /// The speed of the root playable at `index` (only index 0 exists: other
    /// indices answer 0 and ignore sets). A value that is not finite is ignored.
    double GetRootPlayableSpeed(int index = 0) const { return index == 0 ? speed_ : 0; }
    void SetRootPlayableSpeed(int index, double speed);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    PlayState state_ = PlayState::Paused;
    double time_ = 0;
    double speed_ = 1;
    bool started_ = false;
};

}  // namespace Engine
