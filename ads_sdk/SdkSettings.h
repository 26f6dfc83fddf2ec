#pragma once
// The SDK settings: the property list "Android/AndroidConfiguration" (XML or
// binary), read once at start-up. Every value is kept as its text form: strings
// as they are, booleans "True"/"False", integers in decimal, reals in their
// shortest invariant form ("0.5"), dates and data and containers as "".
//
//   auto settings = SdkSettings::Parse(text);          // none: not a dictionary
//   settings->Get("ads_mediation");                    // "" when absent
//   settings->Required("AppsFlyer_devKey");            // throws MissingSettingError
//
// A switch is on only when its text is exactly "TRUE" (IsTrue); so a property
// list boolean <true/>, which reads "True", leaves such a switch off.
//
// Threading: plain value, main thread in practice.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tollane::Quilbo {

/// A required setting is missing (the step that reads it does not run).
class MissingSettingError : public std::runtime_error {
public:
    explicit MissingSettingError(const std::string& key)
        : std::runtime_error("QBSDK: the setting \"" + key + "\" is missing from Android/AndroidConfiguration"),
          key_(key) {}
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

class SdkSettings {
public:
    /// The resource path of the property list.
    static constexpr const char* kResourcePath = "Android/AndroidConfiguration";

    /// Parses a property list; none when it is not a property list or its root is not a dictionary.
    static std::optional<SdkSettings> Parse(const std::string& text);
    /// Loads the resource text asset; none (with one error line) when it is missing or not a dictionary.
    /// Missing required keys are reported once, in one error line.
    static std::optional<SdkSettings> Load();

    bool Has(const std::string& key) const { return values_.count(key) != 0; }
    /// The text of `key`; "" when absent.
    std::string Get(const std::string& key) const;
    /// The text of `key`; throws MissingSettingError when absent.
    std::string Required(const std::string& key) const;
    /// Whether the text of `key` is exactly "TRUE".
    bool IsTrue(const std::string& key) const { return Get(key) == "TRUE"; }
    /// The keys the start-up cannot do without that are absent, in a fixed order
    /// (the advert ids of the mediation that "ads_mediation" names).
    std::vector<std::string> MissingRequiredKeys() const;

    const std::map<std::string, std::string>& values() const { return values_; }
    void Set(const std::string& key, std::string value) { values_[key] = std::move(value); }

private:
    std::map<std::string, std::string> values_;
};

/// Parses a decimal number in the invariant culture ("1.5", never "1,5"); none
/// when the whole text is not a finite number.
std::optional<double> ParseInvariantDouble(const std::string& text);
/// Parses a decimal integer; none when the whole text is not one.
std::optional<long long> ParseInvariantInt(const std::string& text);

}  // namespace Tollane::Quilbo
