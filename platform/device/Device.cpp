#include "platform/device/Device.h"

#include <mutex>

#include "engine/runtime/Runtime.h"

namespace Platform {
namespace {

std::unique_ptr<Device>& CurrentDevice() {
    static std::unique_ptr<Device> device;
    return device;
}

void HookRuntimeReset() {
    static std::once_flag once;
    std::call_once(once, [] { Engine::Runtime::OnReset().Add([] { Device::Reset(); }); });
}

}  // namespace

DeviceFakes::DeviceFakes(FakeContext context) : privacyPopup(context), advertisingId(context), locale(context) {}

Device& Device::Current() {
    auto& device = CurrentDevice();
    if (!device) Start(DeviceProfile{});
    return *device;
}

bool Device::Exists() { return CurrentDevice() != nullptr; }

Device& Device::Start(DeviceProfile profile) {
    HookRuntimeReset();
    auto& device = CurrentDevice();
    device.reset();
    device = std::make_unique<Device>(std::move(profile));
    return *device;
}

void Device::Reset() { CurrentDevice().reset(); }

Device::Device(DeviceProfile profile) : profile_(std::move(profile)) {
    frames_ = std::make_unique<FrameQueue>();
    bus_ = std::make_unique<MessageBus>(*frames_);
    fakes_ = std::make_unique<DeviceFakes>(FakeContext{journal_, *frames_, *bus_});
    Apply();
}

Device::~Device() {
    // Fakes first: queued answers may point at them, and the queue goes next.
    fakes_.reset();
    bus_.reset();
    frames_.reset();
}

void Device::Apply() {
    const DeviceProfile& p = profile_;
    DeviceFakes& f = *fakes_;
    for (FakeNative* fake : std::initializer_list<FakeNative*>{&f.privacyPopup, &f.advertisingId, &f.locale})
        fake->SetAnswerFrames(p.answerFrames);

    f.locale.locale = p.locale;
    f.advertisingId.supported = p.advertisingIdSupported;
    f.advertisingId.advertisingId = p.advertisingId;
    f.advertisingId.trackingEnabled = p.trackingEnabled;
    f.privacyPopup.SetDefault("Show", p.privacyPopupFails        ? Script::Throw("the privacy popup plug-in is missing")
                                      : p.privacyPopupAutoClose ? Script::Succeed(p.privacyPopupCloseAfterFrames)
                                                                : Script::Never());
}

}  // namespace Platform
