/*
 * Reads a device profile from JSON text, strictly: unknown keys, wrong types and values out of
 * range are errors, while a missing key keeps the profile's default. Load reads the file and hands
 * its text to Parse, which parses the JSON and calls Read. Read fills a fresh DeviceProfile
 * section by section through the small Read helpers, and each of them throws ProfileError with the
 * path of the bad value. Parse turns that into one line of error text and returns no profile, so a
 * half-filled one never gets out.
 */
#include "platform/device/DeviceProfile.h"

#include <fstream>
#include <set>
#include <sstream>

namespace Platform {
namespace {

// Thrown by the helpers and caught in Parse. It does not derive from std::exception, so a helper
// used outside Parse needs its own handler for this type.
struct ProfileError {
    std::string path;
    std::string message;
};

using Json = nlohmann::json;

// Builds the dotted path shown in errors: "adverts" and "rewarded" give "adverts.rewarded", while
// an empty path gives the key alone.
std::string Join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Must run before the members of an object are read. Member finds nothing in a value that is not
// an object, so without this check a wrong type, like a misspelt key, would silently leave the
// defaults. A new setting has to be added to the list at its call as well as read.
void CheckKeys(const Json& object, const std::string& path, std::initializer_list<const char*> allowed) {
    if (!object.is_object()) throw ProfileError{path.empty() ? "(top level)" : path, "expected an object"};
    std::set<std::string> keys(allowed.begin(), allowed.end());
    for (const auto& [key, value] : object.items())
        if (!keys.count(key)) throw ProfileError{Join(path, key), "unknown key"};
}

// The pointer refers into the given object and is valid only as long as that is. A key holding
// JSON null counts as present, so the typed readers reject null instead of treating it as missing.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void ReadBool(const Json& object, const std::string& path, const char* key, bool& out) {
    if (const Json* v = Member(object, key)) {
        if (!v->is_boolean()) throw ProfileError{Join(path, key), "expected true or false"};
        out = v->get<bool>();
    }
}

void ReadString(const Json& object, const std::string& path, const char* key, std::string& out) {
    if (const Json* v = Member(object, key)) {
        if (!v->is_string()) throw ProfileError{Join(path, key), "expected a text"};
        out = v->get<std::string>();
    }
}

// The value is read as 64 bits so that the range check comes before narrowing: 3000000000 is
// reported as out of range rather than wrapped. The upper limit fits a 32-bit int. A number
// written as 2.0 is not an integer to the JSON library and is refused.
void ReadInt(const Json& object, const std::string& path, const char* key, int& out, int minimum) {
    if (const Json* v = Member(object, key)) {
        if (!v->is_number_integer()) throw ProfileError{Join(path, key), "expected a whole number"};
        auto n = v->get<int64_t>();
        if (n < minimum || n > 1'000'000'000) throw ProfileError{Join(path, key), "out of range"};
        out = static_cast<int>(n);
    }
}

// Zero is refused as well as negative numbers, so a setting that allows zero, such as the battery
// level, needs its own check.
void ReadFloat(const Json& object, const std::string& path, const char* key, float& out) {
    if (const Json* v = Member(object, key)) {
        if (!v->is_number() || v->get<double>() <= 0) throw ProfileError{Join(path, key), "expected a positive number"};
        out = v->get<float>();
    }
}

// Starts from the current value, so with the key missing the default itself is checked against the
// choices; a default outside the list would fail each profile that leaves the key out. The target
// changes only after a match.
void ReadChoice(const Json& object, const std::string& path, const char* key, std::string& out,
                std::initializer_list<const char*> choices) {
    std::string value = out;
    ReadString(object, path, key, value);
    for (const char* c : choices)
        if (value == c) {
            out = value;
            return;
        }
    std::string list;
    for (const char* c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
    throw ProfileError{Join(path, key), "expected one of " + list};
}

// A given map replaces the default one instead of adding to it, so an empty object clears it.
// Numbers and booleans are stored as their JSON text: 5 becomes "5" and true becomes "true". Null,
// lists and nested objects are errors.
void ReadTextMap(const Json& object, const std::string& path, const char* key, std::map<std::string, std::string>& out) {
    const Json* v = Member(object, key);
    if (!v) return;
    std::string here = Join(path, key);
    if (!v->is_object()) throw ProfileError{here, "expected an object of texts"};
    out.clear();
    for (const auto& [k, value] : v->items()) {
        if (value.is_string()) out[k] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean()) out[k] = value.dump();
        else throw ProfileError{Join(here, k), "expected a text, a number or true/false"};
    }
}

// Either key may be given alone; the other keeps its default. The caller passes the allowed
// outcomes because they differ by advert kind: "cancelled" is accepted for rewarded but not for
// interstitial.
void ReadAdvert(const Json& adverts, const std::string& path, const char* key, AdvertBehaviour& out,
                std::initializer_list<const char*> outcomes) {
    const Json* v = Member(adverts, key);
    if (!v) return;
    std::string here = Join(path, key);
    CheckKeys(*v, here, {"fill", "outcome"});
    ReadBool(*v, here, "fill", out.fill);
    ReadChoice(*v, here, "outcome", out.outcome, outcomes);
}

DeviceProfile Read(const Json& root) {
    DeviceProfile p;
    CheckKeys(root, "",
              {"answerFrames", "locale", "advertisingId", "privacyPopup", "installedPackages", "adverts", "remoteConfig",
               "conversionData", "screen", "systemMemoryMb", "graphicsMemoryMb", "shaderLevel", "battery",
               "operatingSystem", "deviceName", "renderFrameMs", "hmsOnly", "isoCountry", "systemProperties", "pushToken",
               "appInstanceId", "appsFlyerId", "servers"});
    ReadInt(root, "", "answerFrames", p.answerFrames, 1);

    // Three cases: a missing key keeps the default locale, null means the device has none, and an
    // object changes only the fields it names. If there is no default, those fields are laid over
    // an empty NativeLocale.
    if (const Json* locale = Member(root, "locale")) {
        if (locale->is_null()) {
            p.locale.reset();
        } else {
            CheckKeys(*locale, "locale", {"language", "country"});
            NativeLocale l = p.locale.value_or(NativeLocale{});
            ReadString(*locale, "locale", "language", l.language);
            ReadString(*locale, "locale", "country", l.country);
            p.locale = l;
        }
    }
    if (const Json* id = Member(root, "advertisingId")) {
        CheckKeys(*id, "advertisingId", {"supported", "id", "trackingEnabled"});
        ReadBool(*id, "advertisingId", "supported", p.advertisingIdSupported);
        ReadString(*id, "advertisingId", "id", p.advertisingId);
        ReadBool(*id, "advertisingId", "trackingEnabled", p.trackingEnabled);
    }
    if (const Json* popup = Member(root, "privacyPopup")) {
        CheckKeys(*popup, "privacyPopup", {"autoClose", "closeAfterFrames", "fail"});
        ReadBool(*popup, "privacyPopup", "autoClose", p.privacyPopupAutoClose);
        ReadInt(*popup, "privacyPopup", "closeAfterFrames", p.privacyPopupCloseAfterFrames, 1);
        ReadBool(*popup, "privacyPopup", "fail", p.privacyPopupFails);
    }
    if (const Json* packages = Member(root, "installedPackages")) {
        if (!packages->is_array()) throw ProfileError{"installedPackages", "expected a list of package names"};
        // The list replaces the default packages. A bad item is reported by its zero-based index,
        // so a number in third place gives "installedPackages[2]".
        p.installedPackages.clear();
        for (size_t i = 0; i < packages->size(); ++i) {
            if (!(*packages)[i].is_string())
                throw ProfileError{"installedPackages[" + std::to_string(i) + "]", "expected a package name"};
            p.installedPackages.push_back((*packages)[i].get<std::string>());
        }
    }
    if (const Json* adverts = Member(root, "adverts")) {
        CheckKeys(*adverts, "adverts", {"interstitial", "rewarded", "banner", "crossPromotionRewarded"});
        ReadAdvert(*adverts, "adverts", "interstitial", p.interstitial, {"shown", "failed"});
        ReadAdvert(*adverts, "adverts", "rewarded", p.rewarded, {"rewarded", "cancelled", "failed"});
        ReadAdvert(*adverts, "adverts", "banner", p.banner, {"shown"});
        // This section accepts no "fill" key, unlike the three above it, so giving one is an
        // unknown key error.
        if (const Json* promo = Member(*adverts, "crossPromotionRewarded")) {
            CheckKeys(*promo, "adverts.crossPromotionRewarded", {"outcome"});
            ReadChoice(*promo, "adverts.crossPromotionRewarded", "outcome", p.crossPromotionRewarded,
                       {"rewarded", "cancelled", "failed"});
        }
    }
    if (const Json* remote = Member(root, "remoteConfig")) {
        CheckKeys(*remote, "remoteConfig", {"fetch", "values"});
        ReadChoice(*remote, "remoteConfig", "fetch", p.remoteConfigFetch, {"succeed", "fail", "never"});
        ReadTextMap(*remote, "remoteConfig", "values", p.remoteConfigValues);
    }
    // Null removes the default data and an object is stored whole; its keys are not checked, as
    // they are free-form.
    if (const Json* conversion = Member(root, "conversionData")) {
        if (conversion->is_null()) p.conversionData.reset();
        else if (conversion->is_object()) p.conversionData = *conversion;
        else throw ProfileError{"conversionData", "expected an object or null"};
    }
    if (const Json* screen = Member(root, "screen")) {
        CheckKeys(*screen, "screen", {"width", "height", "xdpi", "ydpi"});
        ReadInt(*screen, "screen", "width", p.screenWidth, 1);
        ReadInt(*screen, "screen", "height", p.screenHeight, 1);
        ReadFloat(*screen, "screen", "xdpi", p.xdpi);
        ReadFloat(*screen, "screen", "ydpi", p.ydpi);
    }
    ReadInt(root, "", "systemMemoryMb", p.systemMemoryMb, 1);
    ReadInt(root, "", "graphicsMemoryMb", p.graphicsMemoryMb, 1);
    ReadInt(root, "", "shaderLevel", p.shaderLevel, 1);
    if (const Json* battery = Member(root, "battery")) {
        CheckKeys(*battery, "battery", {"level", "charging"});
        if (const Json* level = Member(*battery, "level")) {
            // Both ends are allowed: 0 is an empty battery and 1 a full one, so 80 for eighty
            // percent is an error.
            if (!level->is_number() || level->get<double>() < 0 || level->get<double>() > 1)
                throw ProfileError{"battery.level", "expected a number from 0 to 1"};
            p.batteryLevel = level->get<float>();
        }
        ReadBool(*battery, "battery", "charging", p.batteryCharging);
    }
    ReadString(root, "", "operatingSystem", p.operatingSystem);
    ReadString(root, "", "deviceName", p.deviceName);
    // Zero cannot be written here to switch the render cost off; leaving the key out keeps the
    // default.
    ReadFloat(root, "", "renderFrameMs", p.renderFrameMs);
    ReadBool(root, "", "hmsOnly", p.hmsOnly);
    ReadString(root, "", "isoCountry", p.isoCountry);
    ReadTextMap(root, "", "systemProperties", p.systemProperties);
    ReadString(root, "", "pushToken", p.pushToken);
    ReadString(root, "", "appInstanceId", p.appInstanceId);
    ReadString(root, "", "appsFlyerId", p.appsFlyerId);
    if (const Json* servers = Member(root, "servers")) {
        CheckKeys(*servers, "servers", {"crossPromotion", "impressions", "connectionTest"});
        ReadString(*servers, "servers", "crossPromotion", p.servers.crossPromotion);
        ReadString(*servers, "servers", "impressions", p.servers.impressions);
        ReadString(*servers, "servers", "connectionTest", p.servers.connectionTest);
        for (const auto& [key, url] : {std::pair{"crossPromotion", p.servers.crossPromotion},
                                       std::pair{"impressions", p.servers.impressions},
                                       std::pair{"connectionTest", p.servers.connectionTest}}) {
            if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
                throw ProfileError{Join("servers", key), "expected an http or https address"};
        }
    }
    return p;
}

}  // namespace

// Writes error only on failure and leaves it alone on success, so callers should test the returned
// optional. A level of 2 in a source called p.json gives "p.json: battery.level: expected a number
// from 0 to 1".
std::optional<DeviceProfile> DeviceProfile::Parse(const std::string& text, const std::string& source,
                                                  std::string& error) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = source + ": (document): not valid JSON at byte " + std::to_string(e.byte);
        return std::nullopt;
    }
    try {
        return Read(root);
    } catch (const ProfileError& e) {
        error = source + ": " + e.path + ": " + e.message;
        return std::nullopt;
    }
}

std::optional<DeviceProfile> DeviceProfile::Load(const std::filesystem::path& file, std::string& error) {
    // Binary mode keeps the bytes as stored, so the byte position in a syntax error matches the
    // file. An empty file opens normally and then fails in Parse as invalid JSON.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string(), error);
}

}  // namespace Platform
