/*
 * Reads remote configuration values from a replaceable source and turns their text into bools,
 * numbers, strings and enumeration values. A typed read first gets the text, which is empty until
 * the source is ready, then converts it and writes the caller's variable only once the conversion
 * has succeeded. The source sits in one static slot that is filled on first use. Listeners go to
 * whichever source is in the slot at that moment, and the SDK-backed source passes them on to the
 * static events of the Firebase store.
 */
#include "ads_sdk/Game/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "engine/core/Debug.h"

namespace GameCore::Analytics {

namespace {
using Tollane::Quilbo::FirebaseRemoteConfig;

// InitFail leaves the switch and shares the final return, so a value outside the enumeration would
// get the init-fail event too.
Engine::Event<>& StoreEvent(RemoteConfigEvent event) {
    switch (event) {
        case RemoteConfigEvent::FetchSuccess: return FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent;
        case RemoteConfigEvent::FetchFail: return FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent;
        case RemoteConfigEvent::InitSuccess:
            return FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent;
        case RemoteConfigEvent::InitFail: break;
    }
    return FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent;
}
}  // namespace

bool QBSDKRemoteConfigWrapper::IsReady() { return FirebaseRemoteConfig::FirebaseConfigReady(); }
bool QBSDKRemoteConfigWrapper::IsFetchEnded() {
    return FirebaseRemoteConfig::FirebaseConfigReady() || FirebaseRemoteConfig::FirebaseConfigFetched();
}
void QBSDKRemoteConfigWrapper::AddListener(RemoteConfigEvent event, Handler handler) {
    StoreEvent(event).Add(std::move(handler));
}
void QBSDKRemoteConfigWrapper::RemoveListener(RemoteConfigEvent event, const Handler& handler) {
    StoreEvent(event).Remove(handler);
}
std::string QBSDKRemoteConfigWrapper::GetValueForKey(const std::string& key) {
    return FirebaseRemoteConfig::GetValueForKey(key);
}

void PlaceholderRemoteConfigWrapper::AddListener(RemoteConfigEvent event, Handler handler) {
    // The enumerator's number is the index: FetchSuccess is 0 and InitFail is 3, which fits the
    // four events. A fifth enumerator would need a larger array.
    events_[static_cast<int>(event)].Add(std::move(handler));
}
void PlaceholderRemoteConfigWrapper::RemoveListener(RemoteConfigEvent event, const Handler& handler) {
    events_[static_cast<int>(event)].Remove(handler);
}

}  // namespace GameCore::Analytics

namespace GamePlay::Analytics {

namespace {
using GameCore::Analytics::IRemoteConfig;
using GameCore::Analytics::RemoteConfigEvent;

std::shared_ptr<IRemoteConfig>& Slot() {
    static std::shared_ptr<IRemoteConfig> source;
    return source;
}

std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    // A text of blanks only becomes "". Otherwise both end positions are inclusive: " 7 " has
    // begin 1 and end 1, so the length is 1 and the result "7".
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

template <typename N>
bool ParseNumber(const std::string& raw, N& value) {
    std::string text = Trimmed(raw);
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+5"
    // reads as 5, while a lone "+" leaves nothing and fails.
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
    N parsed{};
    auto [end, error] = std::from_chars(first, last, parsed);
    // The whole text must be used up: "12ab" stops at the 'a' and fails. A number too large for N
    // fails through the error code.
    if (error != std::errc() || end != last) return false;
    // from_chars accepts "inf" and "nan" for floating-point types; they are refused here, so the
    // caller keeps its finite default.
    if constexpr (std::is_floating_point_v<N>)
        if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

void CantParse(const std::string& key, const std::string& text) {
    Engine::Debug::LogWarning("Can't parse " + key + " with value " + text);
}
}  // namespace

IRemoteConfig& RemoteConfig::Source() {
    auto& source = Slot();
    if (!source) source = std::make_shared<GameCore::Analytics::QBSDKRemoteConfigWrapper>();
    return *source;
}

// Handlers are not carried over: those added to the earlier source stay with it, and a later
// removal is sent to the new one.
void RemoteConfig::SetSource(std::shared_ptr<IRemoteConfig> source) { Slot() = std::move(source); }
void RemoteConfig::Reset() { Slot().reset(); }

bool RemoteConfig::IsReady() { return Source().IsReady(); }
bool RemoteConfig::IsFetchEnded() { return Source().IsFetchEnded(); }
void RemoteConfig::AddRemoteConfigReady(Handler handler) {
    Source().AddListener(RemoteConfigEvent::FetchSuccess, std::move(handler));
}
void RemoteConfig::RemoveRemoteConfigReady(const Handler& handler) {
    Source().RemoveListener(RemoteConfigEvent::FetchSuccess, handler);
}
void RemoteConfig::AddRemoteConfigFailed(Handler handler) {
    Source().AddListener(RemoteConfigEvent::FetchFail, std::move(handler));
}
void RemoteConfig::RemoveRemoteConfigFailed(const Handler& handler) {
    Source().RemoveListener(RemoteConfigEvent::FetchFail, handler);
}

std::string RemoteConfig::GetRemoteValue(const std::string& key) {
    IRemoteConfig& source = Source();
    return source.IsReady() ? source.GetValueForKey(key) : std::string();
}

// A value of blanks only counts as present here, although the bool and number readers fail on it.
bool RemoteConfig::HasKey(const std::string& key) { return !GetRemoteValue(key).empty(); }

bool RemoteConfig::ParseInt(const std::string& text, int& value) { return ParseNumber(text, value); }
bool RemoteConfig::ParseFloat(const std::string& text, float& value) { return ParseNumber(text, value); }
bool RemoteConfig::ParseBool(const std::string& text, bool& value) {
    std::string lower = Trimmed(text);
    // The parameter is unsigned char because std::tolower is undefined for the negative values
    // that a plain char can give for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") value = true;
    else if (lower == "false") value = false;
    else return false;
    return true;
}

bool RemoteConfig::GetRemoteValue(const std::string& key, bool& value) {
    std::string text = GetRemoteValue(key);
    // Absent text returns without a log entry; the warning is kept for text that is there but does
    // not convert.
    if (text.empty()) return false;
    if (ParseBool(text, value)) return true;
    CantParse(key, text);
    return false;
}

bool RemoteConfig::GetRemoteValue(const std::string& key, int& value) {
    std::string text = GetRemoteValue(key);
    if (text.empty()) return false;
    if (ParseInt(text, value)) return true;
    CantParse(key, text);
    return false;
}

bool RemoteConfig::GetRemoteValue(const std::string& key, float& value) {
    std::string text = GetRemoteValue(key);
    if (text.empty()) return false;
    if (ParseFloat(text, value)) return true;
    CantParse(key, text);
    return false;
}

bool RemoteConfig::GetRemoteValue(const std::string& key, std::string& value) {
    std::string text = GetRemoteValue(key);
    if (text.empty()) return false;
    // The text is stored untrimmed, unlike in the other typed readers.
    value = text;
    return true;
}

bool RemoteConfig::GetEnumNumber(const std::string& key, const Engine::TypeInfo* type, long long& number) {
    std::string text = GetRemoteValue(key);
    if (text.empty()) return false;
    std::string name = Trimmed(text);
    // Registered names are tried before numbers; without type information only a number can match.
    if (type)
        if (auto named = type->EnumValue(name)) {
            number = *named;
            return true;
        }
    int parsed = 0;
    // The number must fit an int and is not compared with the registered values, so a number that
    // has no name is accepted as well.
    if (ParseNumber(name, parsed)) {
        number = parsed;
        return true;
    }
    CantParse(key, text);
    return false;
}

}  // namespace GamePlay::Analytics
