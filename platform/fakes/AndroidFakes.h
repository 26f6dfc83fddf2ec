#pragma once
// Recording fakes of the Android classes the game reaches directly. Every call
// answers at once; Throw scripts make a call throw NativeException.

#include <set>
#include <map>
#include <string>
#include <vector>

#include "platform/fakes/FakeNative.h"
#include "platform/native/AndroidNative.h"

namespace Platform {

class FakeDeviceUtils final : public FakeNative, public IDeviceUtils {
public:
    explicit FakeDeviceUtils(FakeContext context);
    bool IsHmsOnly() override;
    std::string GetAndroidSystemProperty(const std::string& name) override;
    std::string GetISOCountry() override;

    bool hmsOnly = false;
    std::string isoCountry = "USA";
    std::map<std::string, std::string> systemProperties;  ///< a missing property reads ""
};

class FakeActivity final : public FakeNative, public IActivity {
public:
    explicit FakeActivity(FakeContext context);
    bool HasLaunchIntentForPackage(const std::string& package) override;
    DisplayMetrics GetDisplayMetrics() override;
    void StartActivity(const std::string& action) override;

    std::set<std::string> installedPackages;
    DisplayMetrics metrics{420, 420, 1080, 1920};
    std::vector<std::string> startedActions;
};

class FakeUrlOpener final : public FakeNative, public IUrlOpener {
public:
    explicit FakeUrlOpener(FakeContext context);
    void OpenUrl(const std::string& url) override;

    std::vector<std::string> opened;
};

}  // namespace Platform
