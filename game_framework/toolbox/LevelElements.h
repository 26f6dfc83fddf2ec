#pragma once
// The hooks through which scene components (and the components of vehicle
// parts placed later) take part in the level's loop. A component joins the
// loop by implementing any of them; LevelBase finds it by ILevelElement.

namespace Game::Elements {

/// Marker: the runner searches components by this interface.
class ILevelElement {
public:
    virtual ~ILevelElement() = default;
};

/// Called once, at the moment the element is registered with the runner.
class ILevelInit : public virtual ILevelElement {
public:
    virtual void OnInit() = 0;
};

/// Called at each launch of a run.
class ILevelStart : public virtual ILevelElement {
public:
    virtual void OnLevelStart() = 0;
};

/// Called every frame while a run is on and not paused, with the scaled frame time.
class ILevelUpdate : public virtual ILevelElement {
public:
    virtual void OnLevelUpdate(float deltaTime) = 0;
};

/// Called at each end of a run and at the beginning of every restart.
class ILevelStop : public virtual ILevelElement {
public:
    virtual void OnLevelStop() = 0;
};

/// Called at each restart, after every element's stop hook.
class ILevelReset : public virtual ILevelElement {
public:
    virtual void OnLevelReset() = 0;
};

/// Paused and resumed with the level (not an ILevelElement).
class IPausableElement {
public:
    virtual ~IPausableElement() = default;
    virtual void PauseElement() = 0;
    virtual void ResumeElement() = 0;
};

}  // namespace Game::Elements
