#pragma once
// Messages from native code to named scene objects, with send-message
// semantics: Send(target, method, argument) queues the message; at a later
// frame boundary, on the main thread, the object named `target` is looked up
// (at delivery, not at sending) and every component of it whose registered
// type (or a base) has a method `method` taking one text (or nothing) gets the
// call. A message whose object is gone, or whose object has no such handler,
// is dropped with one warning line.
//
// Handlers are the methods registered with the type registry:
//   TypeRegistry::Class<PrivacyPolicyViewController>("...")
//       .Method<&PrivacyPolicyViewController::NativePopupClosed>("NativePopupClosed");
//
// Threading: Send from any thread (native callbacks may come from their own
// threads); delivery on the main thread. Delivery order is sending order.

#include <atomic>
#include <string>

#include "platform/bridge/FrameQueue.h"

namespace Platform {

class MessageBus {
public:
    explicit MessageBus(FrameQueue& frames) : frames_(frames) {}

    /// Queues `method(argument)` for the object named `target`, delivered at the
    /// frame boundary `frames` (>= 1) from now.
    void Send(const std::string& target, const std::string& method, const std::string& argument, int frames = 1);

    /// Delivers a message now (main thread, inside a frame boundary: the fakes
    /// use it for answers they scheduled themselves).
    void Deliver(const std::string& target, const std::string& method, const std::string& argument);

    /// Messages delivered to at least one handler, and messages dropped.
    int Delivered() const { return delivered_; }
    int Dropped() const { return dropped_; }

private:
    FrameQueue& frames_;
    std::atomic<int> delivered_{0};
    std::atomic<int> dropped_{0};
};

}  // namespace Platform
