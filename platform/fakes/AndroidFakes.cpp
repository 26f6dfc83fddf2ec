/*
 * Each call here is answered at once from a public field, or leaves its argument in a public
 * vector to be read afterwards. Begin comes first in every method, so a Throw script leaves before
 * anything is stored; any other script it returns is ignored.
 */
#include "platform/fakes/AndroidFakes.h"

namespace Platform {

FakeDeviceUtils::FakeDeviceUtils(FakeContext context) : FakeNative(context, "DeviceUtils") {}

bool FakeDeviceUtils::IsHmsOnly() {
    Begin("IsHmsOnly", nlohmann::json::array());
    return hmsOnly;
}

std::string FakeDeviceUtils::GetAndroidSystemProperty(const std::string& name) {
    Begin("GetAndroidSystemProperty", {name});
    auto it = systemProperties.find(name);
    // Looking up with find keeps a query from adding an entry for a name that was not set.
    return it == systemProperties.end() ? std::string() : it->second;
}

std::string FakeDeviceUtils::GetISOCountry() {
    Begin("GetISOCountry", nlohmann::json::array());
    return isoCountry;
}

FakeActivity::FakeActivity(FakeContext context) : FakeNative(context, "Activity") {}

bool FakeActivity::HasLaunchIntentForPackage(const std::string& package) {
    Begin("HasLaunchIntentForPackage", {package});
    return installedPackages.count(package) > 0;
}

DisplayMetrics FakeActivity::GetDisplayMetrics() {
    Begin("GetDisplayMetrics", nlohmann::json::array());
    return metrics;
}

void FakeActivity::StartActivity(const std::string& action) {
    Begin("StartActivity", {action});
    startedActions.push_back(action);
}

FakeUrlOpener::FakeUrlOpener(FakeContext context) : FakeNative(context, "UrlOpener") {}

void FakeUrlOpener::OpenUrl(const std::string& url) {
    Begin("OpenUrl", {url});
    // Urls stay in call order, repeats included.
    opened.push_back(url);
}

}  // namespace Platform
