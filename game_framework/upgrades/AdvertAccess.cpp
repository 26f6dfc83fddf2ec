/*
 * Connects the framework to whichever advert policy and remote configuration are registered,
 * through two raw pointers that own nothing. The typed getters share one path: ask the current
 * source for a text, parse it strictly, and return the caller's fallback when there is no source,
 * no key or no usable text. The scripted classes implement the same interfaces, the video one
 * answering through the method invoker so that callbacks run after the request has returned.
 */
#include "game_framework/upgrades/AdvertAccess.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/Event.h"
#include "engine/runtime/Runtime.h"
#include "game_framework/toolbox/MethodInvoker.h"

namespace GameCore::Ads {

namespace {
IRewardedVideos*& VideosSlot() {
    // A static inside the function exists from the first call on, so registration does not depend
    // on the initialisation order of other source files.
    static IRewardedVideos* videos = nullptr;
    return videos;
}
IRemoteValues*& RemoteSlot() {
    static IRemoteValues* values = nullptr;
    return values;
}

std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::optional<double> ParseNumber(const std::string& raw) {
    std::string text = Trimmed(raw);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here; a lone "+"
    // then leaves nothing to parse and fails.
    if (*first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be used up, so "1.5x" is refused, and the finite test refuses "inf" and
    // "nan", which from_chars does accept.
    if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}
}  // namespace

IRewardedVideos* RewardedVideos::Current() { return VideosSlot(); }
void RewardedVideos::Register(IRewardedVideos* videos) { VideosSlot() = videos; }

IRemoteValues* RemoteValues::Current() { return RemoteSlot(); }
void RemoteValues::Register(IRemoteValues* values) { RemoteSlot() = values; }

Engine::Event<>& RemoteValues::Ready() {
    static Engine::Event<> ready;
    return ready;
}

void RemoteValues::NotifyReady() { Ready().Invoke(); }

float RemoteValues::GetFloat(const std::string& key, float fallback) {
    IRemoteValues* remote = Current();
    std::optional<std::string> text = remote ? remote->Get(key) : std::nullopt;
    std::optional<double> number = text ? ParseNumber(*text) : std::nullopt;
    return number ? static_cast<float>(*number) : fallback;
}

int RemoteValues::GetInt(const std::string& key, int fallback) {
    IRemoteValues* remote = Current();
    std::optional<std::string> text = remote ? remote->Get(key) : std::nullopt;
    if (!text) return fallback;
    std::string trimmed = Trimmed(*text);
    int value = 0;
    const char* first = trimmed.data();
    const char* last = trimmed.data() + trimmed.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    // A fraction is not rounded: for "3.7" parsing stops at the point and the fallback is
    // returned. A number outside the int range also gives the fallback.
    if (trimmed.empty() || error != std::errc() || end != last) return fallback;
    return value;
}

bool RemoteValues::GetBool(const std::string& key, bool fallback) {
    IRemoteValues* remote = Current();
    std::optional<std::string> text = remote ? remote->Get(key) : std::nullopt;
    if (!text) return fallback;
    std::string lower = Trimmed(*text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Whatever is not one of the two words is tried as a number: "0.0" is false, "2" is true and
    // "yes" gives the fallback.
    std::optional<double> number = ParseNumber(lower);
    return number ? *number != 0 : fallback;
}

std::string RemoteValues::GetString(const std::string& key, const std::string& fallback) {
    IRemoteValues* remote = Current();
    std::optional<std::string> text = remote ? remote->Get(key) : std::nullopt;
    // The text is returned untrimmed, so one made of spaces counts as a value.
    return text && !text->empty() ? *text : fallback;
}

ScriptedRewardedVideos::ScriptedRewardedVideos() : alive_(std::make_shared<bool>(true)) {}
ScriptedRewardedVideos::~ScriptedRewardedVideos() { *alive_ = false; }

bool ScriptedRewardedVideos::IsAvailable(VideoAdType) { return available; }

void ScriptedRewardedVideos::ShowVideoAd(VideoAdType type, std::function<void()> displayed,
                                         std::function<void()> success, std::function<void()> failed) {
    shown.push_back(type);
    Outcome outcome = defaultOutcome;
    // A scripted outcome is used up even when it is NoAnswer. With a script of one Failure and the
    // default Success, the first request fails and the second succeeds.
    if (!script.empty()) {
        outcome = script.front();
        script.pop_front();
    }
    if (outcome == Outcome::NoAnswer) return;
    auto* invoker = Utils::MethodInvoker::Instance();
    if (!invoker) return;
    static int tag = 0;
    // A new number per request gives each pending answer its own key under this object.
    ++tag;
    // The callback holds this weak pointer and not the object itself; once the object is destroyed
    // the pointer has expired and the answer is dropped.
    std::weak_ptr<bool> alive = alive_;
    invoker->CallAfterFrames(
        Utils::MethodInvoker::Method::Keyed(
            this, reinterpret_cast<const void*>(static_cast<intptr_t>(tag)),
            [alive, outcome, displayed, success, failed](const std::vector<std::any>&) {
                if (alive.expired()) return;
                if (outcome == Outcome::Success) {
                    if (displayed) displayed();
                    if (success) success();
                } else if (failed) {
                    failed();
                }
            }),
        0);
}

std::optional<std::string> ScriptedRemoteValues::Get(const std::string& key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void ScriptedRemoteValues::MarkReady() {
    if (ready_) return;
    // Set before the event is raised, so a listener asking IsReady gets true and a nested call
    // returns at once.
    ready_ = true;
    RemoteValues::NotifyReady();
}

}  // namespace GameCore::Ads
