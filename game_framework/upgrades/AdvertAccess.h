#pragma once
// What the framework asks of the advert and remote-configuration layers, which
// sit above it: rewarded videos by reward type, the review-mode switch, and
// remote values by key. The higher layer registers its implementation at
// start-up; until then (and in tests) the scripted stand-ins below answer.
// Main thread only. A registered object must outlive its registration
// (Register(nullptr) to drop it).

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace GameCore::Ads {

/// The reward type of a rewarded video.
enum class VideoAdType : int {
    Upgrade1 = 0,
    Upgrade2 = 1,
    Upgrade3 = 2,
    RewardMultiplier = 3,
    RandomCar = 4,
    UltimateRefill = 5,
    BuildingHint = 6,
};

/// The game's advert policy as the framework sees it.
class IRewardedVideos {
public:
    virtual ~IRewardedVideos() = default;
    /// Whether a video of `type` is ready to show.
    virtual bool IsAvailable(VideoAdType type) = 0;
    /// Shows a video of `type`. Later (never inside this call) exactly one of
    /// `success` or `failed` runs; `displayed` runs when the video appears.
    virtual void ShowVideoAd(VideoAdType type, std::function<void()> displayed, std::function<void()> success,
                             std::function<void()> failed) = 0;
    /// Whether the running version is the one under store review.
    virtual bool ReviewMode() = 0;
};

/// The remote configuration as the framework sees it.
class IRemoteValues {
public:
    virtual ~IRemoteValues() = default;
    /// Whether the remote values have been fetched (or the fetch gave up).
    virtual bool IsReady() = 0;
    /// The remote text of `key`; none when the key is absent.
    virtual std::optional<std::string> Get(const std::string& key) = 0;
};

/// The registered advert policy (none: no video is ever available).
class RewardedVideos {
public:
    static IRewardedVideos* Current();
    static void Register(IRewardedVideos* videos);
};

/// The registered remote configuration (none: never ready, no values).
class RemoteValues {
public:
    static IRemoteValues* Current();
    static void Register(IRemoteValues* values);
    /// Raised once by the implementation (through NotifyReady) when the values become ready.
    static Engine::Event<>& Ready();
    static void NotifyReady();

    /// The value of `key` read as a number; `fallback` when absent, empty or not a number.
    static float GetFloat(const std::string& key, float fallback);
    static int GetInt(const std::string& key, int fallback);
    /// "true"/"false" (any case) or a number (non-zero is true); else `fallback`.
    static bool GetBool(const std::string& key, bool fallback);
    /// The value of `key`; `fallback` when absent or empty.
    static std::string GetString(const std::string& key, const std::string& fallback);
};

/// A stand-in advert policy answering from a script. Each shown video takes
/// the next scripted outcome (the default outcome once the script is used up)
/// and answers one frame later through the method invoker.
class ScriptedRewardedVideos final : public IRewardedVideos {
public:
    enum class Outcome { Success, Failure, NoAnswer };

    bool available = true;
    bool reviewMode = false;
    Outcome defaultOutcome = Outcome::Success;
    std::deque<Outcome> script;
    /// The types asked to show, in order.
    std::vector<VideoAdType> shown;

    ScriptedRewardedVideos();
    ~ScriptedRewardedVideos() override;
    bool IsAvailable(VideoAdType type) override;
    void ShowVideoAd(VideoAdType type, std::function<void()> displayed, std::function<void()> success,
                     std::function<void()> failed) override;
    bool ReviewMode() override { return reviewMode; }

private:
    std::shared_ptr<bool> alive_;
};

/// A stand-in remote configuration: a map of texts, ready once MarkReady ran.
class ScriptedRemoteValues final : public IRemoteValues {
public:
    std::map<std::string, std::string> values;

    bool IsReady() override { return ready_; }
    std::optional<std::string> Get(const std::string& key) override;
    /// Marks the values ready and raises RemoteValues::Ready (once).
    void MarkReady();

private:
    bool ready_ = false;
};

}  // namespace GameCore::Ads
