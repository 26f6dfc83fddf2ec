#pragma once
// The device the game runs on: the native classes it calls (recording fakes,
// scripted by a DeviceProfile), the journal of those calls, the message bus
// that carries native messages to scene objects, and the frame queue behind
// both.
//
// Game code asks the current device for the typed interfaces:
//   ::Platform::Device::Current().privacyPopup().Show(texts);
// (inside namespace Pelmark, write ::Platform: Pelmark has a Platform namespace of its own).
// tests and the app reach the fakes behind them through fakes().
//
// Threading: main thread, except where a member says otherwise (the journal,
// the bus's Send, the frame queue's Schedule). Lifetime: one device per engine
// runtime. Current() makes one from the default profile on first use; Start()
// replaces it; it goes away when the runtime resets (Engine::Runtime::OnReset).
// Making a device never starts a runtime: one made while none runs answers
// nothing and is made again (same profile) by Current() once a runtime runs.

#include <memory>
#include <vector>

#include "platform/bridge/FrameQueue.h"
#include "platform/bridge/MessageBus.h"
#include "platform/device/DeviceProfile.h"
#include "platform/fakes/AndroidFakes.h"
#include "platform/fakes/AttributionFakes.h"
#include "platform/fakes/FirebaseFakes.h"
#include "platform/fakes/MediationFakes.h"
#include "platform/fakes/PrivacyFakes.h"
#include "platform/fakes/WebViewFakes.h"
#include "platform/journal/Journal.h"

namespace Platform {

/// The fakes behind the device's interfaces.
struct DeviceFakes {
    explicit DeviceFakes(FakeContext context);

    FakePrivacyPopup privacyPopup;
    FakeAdvertisingId advertisingId;
    FakeLocale locale;
    FakeFirebaseAnalytics analytics;
    FakeRemoteConfig remoteConfig;
    FakeCrashReporting crashReporting;
    FakePushMessaging pushMessaging;
    FakeDeviceUtils deviceUtils;
    FakeActivity activity;
    FakeUrlOpener urlOpener;
    FakeAttribution attribution;
    FakeSocialSdk socialSdk;
    FakeAudienceNetworkSettings audienceNetworkSettings;
    FakeMoPub moPub;
    FakeIronSource ironSource;
    FakeHuaweiAds huaweiAds;
    FakeWebViewBanner webViewBanner;
    FakeWebViewInterstitial webViewInterstitial;
    FakeWebViewRewarded webViewRewarded;

    /// Every fake, for settings that apply to all.
    std::vector<FakeNative*> All();
};

class Device {
public:
    /// The current device; made from the default profile when there is none.
    static Device& Current();
    static bool Exists();
    /// Replaces the current device with one scripted by `profile`.
    static Device& Start(DeviceProfile profile);
    /// Drops the current device (its queued answers and messages with it).
    static void Reset();

    explicit Device(DeviceProfile profile = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const DeviceProfile& profile() const { return profile_; }
    Journal& journal() { return journal_; }
    FrameQueue& frames() { return *frames_; }
    MessageBus& bus() { return *bus_; }
    DeviceFakes& fakes() { return *fakes_; }

    // ---- the native classes, as game code calls them ----
    IPrivacyPopup& privacyPopup() { return fakes_->privacyPopup; }
    IAdvertisingId& advertisingId() { return fakes_->advertisingId; }
    ILocale& locale() { return fakes_->locale; }
    IFirebaseAnalytics& analytics() { return fakes_->analytics; }
    IRemoteConfig& remoteConfig() { return fakes_->remoteConfig; }
    ICrashReporting& crashReporting() { return fakes_->crashReporting; }
    IPushMessaging& pushMessaging() { return fakes_->pushMessaging; }
    IDeviceUtils& deviceUtils() { return fakes_->deviceUtils; }
    IActivity& activity() { return fakes_->activity; }
    IUrlOpener& urlOpener() { return fakes_->urlOpener; }
    IAttribution& attribution() { return fakes_->attribution; }
    ISocialSdk& socialSdk() { return fakes_->socialSdk; }
    IAudienceNetworkSettings& audienceNetworkSettings() { return fakes_->audienceNetworkSettings; }
    IMoPub& moPub() { return fakes_->moPub; }
    IIronSource& ironSource() { return fakes_->ironSource; }
    IHuaweiAds& huaweiAds() { return fakes_->huaweiAds; }
    IWebViewBanner& webViewBanner() { return fakes_->webViewBanner; }
    IWebViewInterstitial& webViewInterstitial() { return fakes_->webViewInterstitial; }
    IWebViewRewarded& webViewRewarded() { return fakes_->webViewRewarded; }

    // ---- device facts of the profile ----
    int systemMemoryMb() const { return profile_.systemMemoryMb; }
    /// The server addresses that replace the configuration's (empty: keep the configuration's).
    const DeviceProfile::Servers& servers() const { return profile_.servers; }
    enum class Server { CrossPromotion, Impressions, ConnectionTest };
    /// The profile's address of `server` when it sets one, else `configured`.
    std::string ServerAddress(Server server, const std::string& configured) const;

private:
    void Apply();

    DeviceProfile profile_;
    Journal journal_;
    std::unique_ptr<FrameQueue> frames_;
    std::unique_ptr<MessageBus> bus_;
    std::unique_ptr<DeviceFakes> fakes_;
};

}  // namespace Platform
