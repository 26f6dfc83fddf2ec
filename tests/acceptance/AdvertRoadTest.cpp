// The advert road of a first run: from the start through the consent to two
// completed levels, the policy shows banners and asks for interstitials, and
// the journal shows that no analytics event, attribution call or advert
// request left before the analytics consent was answered.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"

namespace {

using namespace Acceptance;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& out, const std::string& fragment) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos) lines.push_back(line);
    return lines;
}

/// The position of the first line holding `fragment` (npos when none).
size_t FirstLine(const std::string& out, const std::string& fragment) { return out.find(fragment); }

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(AdvertRoad, AFirstRunShowsThePolicysAdvertsOnlyAfterTheConsentAndSendsItsEventsAfterIt) {
    Scratch scratch;
    auto profile = scratch.path / "profile.json";
    // First-session adverts allowed remotely, an interstitial at every level change 10 s apart.
    std::ofstream(profile) << R"({"remoteConfig": {"fetch": "succeed", "values": {
        "interstitial_first_session": "TRUE", "banners_first_session": "TRUE",
        "Interstitial_ad_time_interval": "10", "Interstitial_ad_frequency_interval": "1"}}})";
    auto journalFile = scratch.path / "journal.jsonl";
    auto r = RunFlarnow("--profile " + Quote(profile.string()) + " --journal " + Quote(journalFile.string()) +
                            " --data-dir " + Quote((scratch.path / "d").string()) + " --levels 2 --log-level none",
                        scratch.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;

    // The road: consent, two levels, and the policy's adverts after the consent.
    const size_t consent = FirstLine(r.out, "consent Analytics: Granted");
    ASSERT_NE(consent, std::string::npos) << r.out;
    // The start-up is the splash's: the consent is asked there, then the current level loads.
    const size_t splashConsent = FirstLine(r.out, "splash: privacy consent asked");
    ASSERT_NE(splashConsent, std::string::npos) << r.out;
    EXPECT_LT(splashConsent, consent) << r.out;
    EXPECT_GT(FirstLine(r.out, "splash: loading "), consent) << r.out;
    EXPECT_EQ(Lines(r.out, "level completed: ").size(), 2u) << r.out;
    EXPECT_GE(Lines(r.out, "advert: the policy asks for an interstitial").size(), 2u) << r.out;
    EXPECT_FALSE(Lines(r.out, "advert: the policy shows the banner").empty()) << r.out;
    // The provider serves them: each interstitial asked for is shown and closed, and banners appear.
    EXPECT_EQ(Lines(r.out, "advert: interstitial shown").size(),
              Lines(r.out, "advert: the policy asks for an interstitial").size()) << r.out;
    EXPECT_EQ(Lines(r.out, "advert: interstitial closed").size(), Lines(r.out, "advert: interstitial shown").size());
    EXPECT_FALSE(Lines(r.out, "advert: banner shown").empty()) << r.out;
    // The advert side answered: the sample device fills every interstitial and banner.
    EXPECT_GE(Lines(r.out, "advert: interstitial shown").size(), 2u) << r.out;
    EXPECT_FALSE(Lines(r.out, "advert: banner shown").empty()) << r.out;
    // After a win the autoplay takes the clock wheel once the results took taps: the
    // sample device fills rewarded videos, so the wheel's video plays and pays.
    EXPECT_FALSE(Lines(r.out, "advert: the policy asks for a rewarded video (rewarded_continue)").empty()) << r.out;
    EXPECT_EQ(Lines(r.out, "advert: rewarded video watched").size(),
              Lines(r.out, "advert: the policy asks for a rewarded video").size()) << r.out;
    EXPECT_TRUE(Lines(r.out, "advert: no rewarded video to show").empty()) << r.out;
    // Without a cross-promotion server every full-screen advert is the mediation's, and its lines say so.
    for (const char* kind : {"advert: interstitial shown", "advert: interstitial closed", "advert: rewarded video"})
        for (const std::string& line : Lines(r.out, kind)) EXPECT_NE(line.find(" (mediation)"), std::string::npos) << line;
    const size_t firstAdvert = FirstLine(r.out, "advert: ");
    ASSERT_NE(firstAdvert, std::string::npos);
    EXPECT_GT(firstAdvert, consent) << r.out;
    // The map is visited after the consent: the autoplay taps a level there.
    EXPECT_NE(r.out.find("autoplay: taps level", consent), std::string::npos) << r.out;

    // The journal: nothing for analytics, attribution, the social SDK or adverts before the answer.
    std::vector<nlohmann::json> journal;
    std::ifstream in(journalFile);
    for (std::string line; std::getline(in, line);) journal.push_back(nlohmann::json::parse(line, nullptr, false));
    ASSERT_FALSE(journal.empty());
    const std::vector<std::string> gated{"com.tollane.sdk.firebase.core.Analytics",
                                         "com.appsflyer.",
                                         "com.facebook.",
                                         "com.mopub.",
                                         "com.ironsource.",
                                         "com.tollane.plugins.huawei.ads.",
                                         "com.tollane.crosspromotion.",
                                         "Tollane.Quilbo.IAdsProvider"};
    std::set<std::string> events;
    bool advertsStarted = false;
    int interstitialShows = 0, bannerShows = 0, videoShows = 0;
    for (const auto& entry : journal) {
        ASSERT_TRUE(entry.is_object());
        const std::string target = entry.value("target", "");
        bool isGated = false;
        for (const auto& prefix : gated) isGated = isGated || StartsWith(target, prefix);
        if (isGated) {
            EXPECT_NE(entry["consent"]["Analytics"], "Unknown") << entry.dump();
        }
        if (StartsWith(target, "com.appsflyer.")) {
            EXPECT_EQ(entry["consent"]["Analytics"], "Granted") << entry.dump();
        }
        if (target == "com.tollane.sdk.firebase.core.Analytics" && entry.value("method", "") == "logEvent")
            events.insert(entry["args"].at(0).get<std::string>());
        if (target == "Tollane.Quilbo.IAdsProvider" || StartsWith(target, "com.ironsource.") ||
            StartsWith(target, "com.mopub."))
            advertsStarted = true;
        if (target == "com.ironsource.mediationsdk.IronSource") {
            const std::string method = entry.value("method", "");
            interstitialShows += method == "ShowInterstitial";
            bannerShows += method == "DisplayBanner";
            videoShows += method == "ShowRewardedVideo";
        }
    }
    EXPECT_TRUE(advertsStarted);
    // The sample settings choose IronSource: the policy's requests reached it.
    EXPECT_GE(interstitialShows, 2);
    EXPECT_GE(bannerShows, 1);
    EXPECT_GE(videoShows, 1);
    // The level road's events, the first one held until the answer came.
    for (const char* name : {"world_0_level_0_start", "world_0_level_0_checkpoint_0_start",
                             "world_0_level_0_checkpoint_0_complete", "world_0_level_0_completed",
                             "world_0_level_1_start"})
        EXPECT_TRUE(events.count(name)) << name;
}

}  // namespace
