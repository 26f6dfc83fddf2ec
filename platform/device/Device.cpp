/*
 * Owns the single current device and turns its profile into settings for the fakes and the engine.
 * Current and Start build a Device, whose constructor creates the queue, the bus and the fakes and
 * then calls Apply, which copies the profile out. The engine's screen and system values are
 * global, so the device made last decides them. Replacing or resetting the device destroys its
 * parts, so references taken from it must not be kept across either.
 */
#include "platform/device/Device.h"

#include <mutex>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/SystemInfo.h"
#include "engine/ui/Screen.h"

namespace Platform {
namespace {

std::unique_ptr<Device>& CurrentDevice() {
    static std::unique_ptr<Device> device;
    return device;
}

// Start calls this each time, and the once flag keeps it from adding another reset handler with
// each new device.
void HookRuntimeReset() {
    static std::once_flag once;
    std::call_once(once, [] { Engine::Runtime::OnReset().Add([] { Device::Reset(); }); });
}

}  // namespace

DeviceFakes::DeviceFakes(FakeContext c)
    : privacyPopup(c),
      advertisingId(c),
      locale(c),
      analytics(c),
      remoteConfig(c),
      crashReporting(c),
      pushMessaging(c),
      deviceUtils(c),
      activity(c),
      urlOpener(c),
      attribution(c),
      socialSdk(c),
      audienceNetworkSettings(c),
      moPub(c),
      ironSource(c),
      huaweiAds(c),
      webViewBanner(c),
      webViewInterstitial(c),
      webViewRewarded(c) {}

// Kept by hand: a fake added to the struct but not listed here would miss the answer delay that
// Apply sets through this list.
std::vector<FakeNative*> DeviceFakes::All() {
    return {&privacyPopup, &advertisingId,  &locale,         &analytics,          &remoteConfig,
            &crashReporting, &pushMessaging, &deviceUtils,   &activity,           &urlOpener,
            &attribution,  &socialSdk,      &audienceNetworkSettings, &moPub,     &ironSource,
            &huaweiAds,    &webViewBanner,  &webViewInterstitial,     &webViewRewarded};
}

// May replace the device, so a reference from an earlier call can become invalid. The profile is
// copied into the argument before Start destroys the device that holds it.
Device& Device::Current() {
    auto& device = CurrentDevice();
    // A device made while no runtime ran (during a reset) is made again, with its
    // profile, once a runtime runs.
    if (!device) Start(DeviceProfile{});
    else if (!device->frames().Attached() && Engine::Runtime::Exists()) Start(DeviceProfile(device->profile()));
    return *device;
}

bool Device::Exists() { return CurrentDevice() != nullptr; }

Device& Device::Start(DeviceProfile profile) {
    HookRuntimeReset();
    auto& device = CurrentDevice();
    // The old device goes first, so its queue leaves the runtime before the new one registers.
    // Until the new device is stored there is no current one, so code run by the constructor must
    // not call Current, which would start another.
    device.reset();
    device = std::make_unique<Device>(std::move(profile));
    return *device;
}

void Device::Reset() { CurrentDevice().reset(); }

// The order matters: the bus holds a reference to the queue, the fakes' context takes both, and
// Apply writes to the fakes.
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

// With only the impressions address set in the profile, Server::Impressions returns that one and
// the other two return what the caller passed as configured.
std::string Device::ServerAddress(Server server, const std::string& configured) const {
    const std::string& set = server == Server::CrossPromotion ? profile_.servers.crossPromotion
                             : server == Server::Impressions  ? profile_.servers.impressions
                                                              : profile_.servers.connectionTest;
    return set.empty() ? configured : set;
}

void Device::Apply() {
    const DeviceProfile& p = profile_;
    DeviceFakes& f = *fakes_;
    // Sets the common delay first; the scripts below then adjust single methods.
    for (FakeNative* fake : f.All()) fake->SetAnswerFrames(p.answerFrames);

    f.locale.locale = p.locale;
    f.advertisingId.supported = p.advertisingIdSupported;
    f.advertisingId.advertisingId = p.advertisingId;
    f.advertisingId.trackingEnabled = p.trackingEnabled;
    // Failing takes precedence over closing by itself, so a profile with both flags set gets the
    // throwing script.
    f.privacyPopup.SetDefault("Show", p.privacyPopupFails        ? Script::Throw("the privacy popup plug-in is missing")
                                      : p.privacyPopupAutoClose ? Script::Succeed(p.privacyPopupCloseAfterFrames)
                                                                : Script::Never());

    f.analytics.appInstanceId = p.appInstanceId;
    // There is no branch for "succeed": it leaves the fake's own default script in place.
    if (p.remoteConfigFetch == "fail") f.remoteConfig.SetDefault("Fetch", Script::Fail());
    else if (p.remoteConfigFetch == "never") f.remoteConfig.SetDefault("Fetch", Script::Never());
    f.remoteConfig.values = p.remoteConfigValues;
    f.pushMessaging.token = p.pushToken;

    f.deviceUtils.hmsOnly = p.hmsOnly;
    f.deviceUtils.isoCountry = p.isoCountry;
    f.deviceUtils.systemProperties = p.systemProperties;
    f.activity.installedPackages = {p.installedPackages.begin(), p.installedPackages.end()};
    f.activity.metrics = DisplayMetrics{p.xdpi, p.ydpi, p.screenWidth, p.screenHeight};

    f.attribution.conversionData = p.conversionData;
    f.attribution.appsFlyerId = p.appsFlyerId;

    AdvertOutcomes outcomes;
    outcomes.interstitial = p.interstitial.outcome;
    outcomes.rewarded = p.rewarded.outcome;
    f.moPub.outcomes = f.ironSource.outcomes = f.huaweiAds.outcomes = outcomes;
    const Script noFill = Script::Fail("NO_FILL");
    if (!p.interstitial.fill) {
        f.moPub.SetDefault("RequestInterstitialAd", noFill);
        f.ironSource.SetDefault("LoadInterstitial", noFill);
        f.huaweiAds.SetDefault("LoadInterstitial", noFill);
    }
    if (!p.rewarded.fill) {
        f.moPub.SetDefault("RequestRewardedVideo", noFill);
        // Missing rewarded fill is a flag on this fake, while the other two networks get a failing
        // script for their load call.
        f.ironSource.rewardedFill = false;
        f.huaweiAds.SetDefault("LoadRewarded", noFill);
    }
    if (!p.banner.fill) {
        f.moPub.SetDefault("RequestBanner", noFill);
        f.ironSource.SetDefault("LoadBanner", noFill);
        f.huaweiAds.SetDefault("LoadBanner", noFill);
    }
    // A headless player watches a promotional advert for a second, then closes it.
    f.webViewInterstitial.autoCloseFrames = 60;
    f.webViewRewarded.autoCloseFrames = 60;
    // Only "rewarded" grants; "cancelled" closes without a grant, and "failed" also replaces the
    // show script below.
    f.webViewRewarded.autoCloseGrants = p.crossPromotionRewarded == "rewarded";
    if (p.crossPromotionRewarded == "failed")
        f.webViewRewarded.SetDefault("ShowRewarded", Script::Fail("the promotional page did not show"));

    Engine::Screen::SetResolution(p.screenWidth, p.screenHeight);
    // The engine's screen takes a single density, the horizontal one; ydpi reaches the game only
    // through the activity's metrics.
    Engine::Screen::SetDpi(p.xdpi);

    using Engine::SystemInfo;
    SystemInfo::SetSystemMemorySize(p.systemMemoryMb);
    SystemInfo::SetGraphicsMemorySize(p.graphicsMemoryMb);
    SystemInfo::SetGraphicsShaderLevel(p.shaderLevel);
    SystemInfo::SetBattery(p.batteryLevel,
                           p.batteryCharging ? Engine::BatteryStatus::Charging : Engine::BatteryStatus::Discharging);
    SystemInfo::SetOperatingSystem(p.operatingSystem);
    SystemInfo::SetDeviceName(p.deviceName);
    if (p.renderFrameMs > 0) {
        // The render work of a frame follows the number of pixels drawn: a lower
        // resolution renders faster, as on the device.
        const double full = double(p.screenWidth) * p.screenHeight;
        const double perFrame = p.renderFrameMs / 1000.0;
        // Captures by value because the callback outlives this method. With a 1920x1080 profile
        // and renderFrameMs 8, perFrame is 0.008; at 960x540 a quarter of the pixels are drawn, so
        // the cost is 0.002 seconds.
        Engine::Runtime::Instance().SetHeadlessRenderCost([full, perFrame] {
            return perFrame * double(Engine::Screen::width()) * Engine::Screen::height() / full;
        });
    }
}

}  // namespace Platform
