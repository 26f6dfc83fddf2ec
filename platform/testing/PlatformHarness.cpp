/*
 * Ties the device's lifetime to an engine test world and offers two waits, one bounded by frames
 * and one by real time.
 */
#include "platform/testing/PlatformHarness.h"

#include <chrono>
#include <thread>

namespace Platform {

PlatformHarness::PlatformHarness(DeviceProfile profile, Engine::TestWorld::Assets assets) : world_(assets) {
    Device::Start(std::move(profile));
}

PlatformHarness::~PlatformHarness() { Device::Reset(); }

bool PlatformHarness::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Step();
    }
    // The last frame may have made the condition true, so it is tested once more.
    return done();
}

bool PlatformHarness::StepUntilReal(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Tested after done(), so a condition that already holds succeeds even with zero seconds.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Step();
    }
    return true;
}

Device& PlatformHarness::Restart(DeviceProfile profile) { return Device::Start(std::move(profile)); }

}  // namespace Platform
