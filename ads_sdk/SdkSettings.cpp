/*
 * Turns a property list into a flat map from key to text and answers questions about it. Load
 * fetches the text asset, passes it to Parse and logs what is missing. Parse walks the root
 * dictionary only and copies each value out through TextOf, so the library's tree is gone before
 * the settings are used. The two number parsers at the end work on any text and share no state
 * with the map.
 */
#include "ads_sdk/SdkSettings.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include <plist/plist.h>

#include "engine/core/Debug.h"
#include "engine/data/Resources.h"

namespace Tollane::Quilbo {
namespace {

// std::to_chars ignores the locale and writes the shortest text that reads back as the same
// double, so 0.5 gives "0.5" even where the locale uses a comma.
std::string RealText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

std::string TextOf(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            std::string value = text ? text : "";
            if (text) free(text);
            return value;
        }
        case PLIST_BOOLEAN: {
            uint8_t on = 0;
            plist_get_bool_val(node, &on);
            return on ? "True" : "False";
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // The reader keeps every integer in 64 bits; a negative one comes back as its two's complement.
            return std::to_string(static_cast<int64_t>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return RealText(value);
        }
        default:
            return {};
    }
}

// Frees the parsed tree on every way out of Parse, early returns included.
struct PlistHolder {
    plist_t node = nullptr;
    ~PlistHolder() {
        if (node) plist_free(node);
    }
};

}  // namespace

std::optional<SdkSettings> SdkSettings::Parse(const std::string& text) {
    // The library takes a 32-bit length, so the cast below would cut a longer text.
    if (text.empty() || text.size() > UINT32_MAX) return std::nullopt;
    PlistHolder root;
    plist_from_memory(text.data(), static_cast<uint32_t>(text.size()), &root.node);
    if (!root.node || plist_get_node_type(root.node) != PLIST_DICT) return std::nullopt;
    SdkSettings settings;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root.node, &iter);
    if (!iter) return settings;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.node, iter, &key, &value);
        if (!key) break;
        settings.values_[key] = value ? TextOf(value) : std::string();
        free(key);
    }
    free(iter);
    return settings;
}

std::optional<SdkSettings> SdkSettings::Load() {
    Engine::TextAsset* asset = Engine::Resources::LoadText(kResourcePath);
    if (!asset) {
        Engine::Debug::LogError(std::string("QBSDK: the settings resource ") + kResourcePath + " is missing");
        return std::nullopt;
    }
    auto settings = Parse(asset->text());
    if (!settings) {
        Engine::Debug::LogError(std::string("QBSDK: the settings resource ") + kResourcePath +
                                " is not a property list with a dictionary at its root");
        return std::nullopt;
    }
    // Absent keys do not fail the load: the settings are still returned, and Required throws later
    // for the key it is asked for.
    auto missing = settings->MissingRequiredKeys();
    if (!missing.empty()) {
        std::string keys;
        for (const auto& key : missing) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        Engine::Debug::LogError(std::string("QBSDK: required settings missing from ") + kResourcePath + ": " + keys +
                                "; the steps that need them will not run");
    }
    return settings;
}

std::string SdkSettings::Get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

// Only absence throws; a key whose value is a date or a nested dictionary is present and returns
// an empty text.
std::string SdkSettings::Required(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) throw MissingSettingError(key);
    return it->second;
}

std::vector<std::string> SdkSettings::MissingRequiredKeys() const {
    std::vector<std::string> required{"Facebook_appId", "AppsFlyer_devKey", "AppsFlyer_appId"};
    // Only the exact text "MP" asks for the three MoPub ids; any other text, or no such key, asks
    // for IronSource_id.
    if (Get("ads_mediation") == "MP") {
        required.insert(required.end(), {"MoPub_rewarded", "MoPub_interstitial", "MoPub_banner"});
    } else {
        required.push_back("IronSource_id");
    }
    std::vector<std::string> missing;
    for (const auto& key : required)
        if (!Has(key)) missing.push_back(key);
    return missing;
}

std::optional<double> ParseInvariantDouble(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars refuses a leading plus, so it is skipped; a lone "+" then leaves an empty
    // range and gives none.
    if (*begin == '+') ++begin;
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // For "1,5" parsing stops at the comma, so ptr is not end and the text is refused. "inf" and
    // "nan" do parse, hence the finite check.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> ParseInvariantInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (*begin == '+') ++begin;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // A number too large for long long sets ec, and "12.5" stops at the point; both give none.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace Tollane::Quilbo
