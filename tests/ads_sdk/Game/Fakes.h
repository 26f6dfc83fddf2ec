/*
 * Records what the advert policy asks for and lets a test decide what it hears back. FakeAds
 * counts or lists each request without raising an event in return; Raise() sends one to the
 * registered handlers. FakeRemote holds string overrides and ends its fetch through Succeed() or
 * Fail(), which set the state before calling the handlers, so a handler that queries it sees the
 * finished fetch.
 */
#pragma once
// Stand-ins for the advert side and the remote-configuration source that the
// tests drive by hand.

#include <map>
#include <string>
#include <vector>

#include "ads_sdk/Game/IAdsSDK.h"
#include "ads_sdk/Game/RemoteConfig.h"

namespace AdsGameTest {

using GameCore::Monetization::AdsEvent;

class FakeAds final : public GameCore::Monetization::IAdsSDK {
public:
    bool ready = true;
    int bannersShown = 0;
    int bannersHidden = 0;
    std::vector<std::string> interstitials;
    std::vector<std::string> rewarded;

    void ShowBanner() override { ++bannersShown; }
    void HideBanner() override { ++bannersHidden; }
    void ShowInterstitial(const std::string& placement) override { interstitials.push_back(placement); }
    bool IsRewardedReady(const std::string&) override { return ready; }
    void ShowRewarded(const std::string& placement) override { rewarded.push_back(placement); }
    void AddListener(AdsEvent event, Handler handler) override { events[static_cast<int>(event)].Add(std::move(handler)); }
    bool RemoveListener(AdsEvent event, const Handler& handler) override {
        return events[static_cast<int>(event)].Remove(handler);
    }
    void Raise(AdsEvent event) { events[static_cast<int>(event)].Invoke(); }
    size_t Listeners(AdsEvent event) const { return events[static_cast<int>(event)].Count(); }

private:
    // Indexed by the numeric value of AdsEvent, so those values must stay between 0 and 5.
    Engine::Event<> events[6];
};

class FakeRemote final : public GameCore::Analytics::IRemoteConfig {
public:
    using Event = GameCore::Analytics::RemoteConfigEvent;
    std::map<std::string, std::string> values;
    bool ready = false;
    bool ended = false;

    bool IsReady() override { return ready; }
    bool IsFetchEnded() override { return ended; }
    void AddListener(Event event, Handler handler) override { events[static_cast<int>(event)].Add(std::move(handler)); }
    void RemoveListener(Event event, const Handler& handler) override { events[static_cast<int>(event)].Remove(handler); }
    // An unknown key gives an empty string, so a test lists only the overrides it wants.
    std::string GetValueForKey(const std::string& key) override {
        auto it = values.find(key);
        return it == values.end() ? "" : it->second;
    }
    void Succeed() {
        ready = ended = true;
        events[static_cast<int>(Event::FetchSuccess)].Invoke();
    }
    // Leaves ready untouched: the fetch has ended, but without values. Succeed() may still follow,
    // as a late success.
    void Fail() {
        ended = true;
        events[static_cast<int>(Event::FetchFail)].Invoke();
    }

private:
    Engine::Event<> events[4];
};

}  // namespace AdsGameTest
