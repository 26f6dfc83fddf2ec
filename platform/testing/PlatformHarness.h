#pragma once
// The world of a test that talks to the outside: an engine test world (manual
// clock, frame stepping, capturing log) with a device whose fakes, journal and
// message bus the test scripts and inspects.
//
//   PlatformHarness h;
//   h.fakes().advertisingId.trackingEnabled = false;
//   ... code under test calls Platform::Device::Current().advertisingId() ...
//   h.Step(2);
//   EXPECT_EQ(h.journal().Count("Engine.Application", "RequestAdvertisingIdentifierAsync"), 1u);
//
// The device and the runtime are reset when the harness goes out of scope.

#include "engine/testing/TestWorld.h"
#include "platform/device/Device.h"

namespace Platform {

class PlatformHarness {
public:
    explicit PlatformHarness(DeviceProfile profile = {},
                             Engine::TestWorld::Assets assets = Engine::TestWorld::Assets::Temporary);
    ~PlatformHarness();
    PlatformHarness(const PlatformHarness&) = delete;
    PlatformHarness& operator=(const PlatformHarness&) = delete;

    Engine::TestWorld& world() { return world_; }
    Engine::LogCapture& log() { return world_.log(); }
    Device& device() { return Device::Current(); }
    DeviceFakes& fakes() { return device().fakes(); }
    Journal& journal() { return device().journal(); }
    MessageBus& bus() { return device().bus(); }

    /// Runs frames of 1/60 s (or `seconds`).
    void Step(int frames = 1, double seconds = 1.0 / 60.0) { world_.Step(frames, seconds); }
    void StepSeconds(double seconds) { world_.StepSeconds(seconds); }
    /// Runs frames until `done` holds or `maxFrames` ran; returns whether it holds.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
    /// Steps frames (sleeping 1 ms of real time each) until `done` holds or
    /// `seconds` of real time passed: for answers from worker threads (HTTP).
    bool StepUntilReal(const std::function<bool()>& done, double seconds = 10);

    /// Replaces the device with one scripted by `profile` (journal and fakes start afresh).
    Device& Restart(DeviceProfile profile);

private:
    Engine::TestWorld world_;
};

}  // namespace Platform
