#pragma once
// Internal: what Object's static functions (Destroy, DestroyImmediate,
// DontDestroyOnLoad) ask of the owner of every object. The runtime is that owner:
// it installs itself while it lives, so this layer needs nothing above it. With no
// runtime alive, Current() makes one through the factory installed at start-up
// (Engine::RegisterTypes), as Runtime::Instance() does. Main thread only.

namespace Engine {

class Object;

class ObjectOwner {
public:
    /// Destroys `object` at the end of the frame, or at scaled time `atTime` (>= 0).
    virtual void QueueDestroy(Object* object, double atTime) = 0;
    virtual void DestroyNow(Object* object) = 0;
    /// Scaled time of the current frame, seconds.
    virtual double ScaledTime() const = 0;
    /// Moves the root object of `object` (a game object or component) to the kept scene.
    virtual void DontDestroyOnLoad(Object* object) = 0;

    /// The living owner, made by the factory when there is none; aborts with a message
    /// when neither exists (nothing can own an object then).
    static ObjectOwner& Current();
    static ObjectOwner* Peek();
    static void SetCurrent(ObjectOwner* owner);
    static void SetFactory(void (*makeOwner)());

protected:
    ~ObjectOwner() = default;
};

}  // namespace Engine
