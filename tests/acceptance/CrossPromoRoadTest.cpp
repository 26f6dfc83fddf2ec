// The cross-promotion road of a run against a local cross-promotion server:
// one queue query, the creatives' media prefetched into the cache, the advert
// policy's interstitials shown by the cross-promotion units in the native web
// view with the cached page and clip, and the clock wheel's rewarded video
// played by the cross-promotion rewarded unit when the mediation has none.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "platform/testing/LoopbackServer.h"

namespace {

using namespace Acceptance;
namespace fs = std::filesystem;

std::string Reply(const std::string& h) {
    auto unit = [&](const std::string& app, nlohmann::json assets) {
        return nlohmann::json::array({{{"app_id", app}, {"app_name", app}, {"click_url", h + "/click/" + app},
                                       {"impression_url", ""}, {"app_type", "game"}, {"assets", assets}}});
    };
    nlohmann::json reply = {
        {"app", "com.pelmark.flarnow"},
        {"ad_units",
         {{"video", unit("com.promo.two", {{"video", h + "/media/v1.mp4"}})},
          {"interstitial", unit("com.promo.three", {{"html", h + "/html/full.html"}, {"video", h + "/media/i1.mp4"}})},
          {"rewarded", unit("com.promo.four", {{"html", h + "/html/full_r.html"}, {"video", h + "/media/r1.mp4"}})}}}};
    return reply.dump();
}

/// A local cross-promotion server: the queue's reply, the pages and clips, and
/// the impression events; it notes every request (and every event's body).
struct PromoServer {
    ::Platform::LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> requests, events;

    PromoServer() {
        auto note = [this](const httplib::Request& req) {
            std::lock_guard lock(mutex);
            requests.push_back(req.method + " " + req.path);
            if (req.path == "/api/event") events.push_back(req.body);
        };
        server.server().Post("/api/queue", [this, note](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content(Reply(server.Url("")), "application/json");
        });
        server.server().Post("/api/event", [note](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.status = 200;
        });
        server.server().Get(R"(/html/([\w.]+))", [note](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("<html><video src=\"$asset_path_0$\"></video></html>", "text/html");
        });
        server.server().Get(R"(/media/(\w+)\.mp4)", [note](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("clip " + std::string(req.matches[1]), "video/mp4");
        });
        server.server().set_keep_alive_max_count(1);
        server.Start();
    }
    long Count(const std::string& request) {
        std::lock_guard lock(mutex);
        return std::count(requests.begin(), requests.end(), request);
    }
};

std::vector<std::string> OutLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<nlohmann::json> Journal(const fs::path& file) {
    std::vector<nlohmann::json> entries;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) entries.push_back(nlohmann::json::parse(line, nullptr, false));
    return entries;
}

TEST(CrossPromoRoad, ARunQueriesTheServerOncePrefetchesTheMediaAndShowsCrossPromotionInterstitials) {
    PromoServer promo;
    auto& server = promo.server;
    auto& mutex = promo.mutex;
    auto& requests = promo.requests;
    Scratch scratch;
    auto profile = scratch.path / "profile.json";
    // The policy's interstitial at every level change, every cross-promotion turn taken.
    std::ofstream(profile) << R"({"servers": {"crossPromotion": ")" << server.Url("/") << R"("},
        "remoteConfig": {"fetch": "succeed", "values": {
            "interstitial_first_session": "TRUE", "Interstitial_ad_time_interval": "10",
            "Interstitial_ad_frequency_interval": "1", "OstrelInterstitialInterval": "1",
            "OstrelRewardedInterval": "1"}}})";
    auto journalFile = scratch.path / "journal.jsonl";
    auto data = scratch.path / "d";
    auto r = RunFlarnow("--profile " + Quote(profile.string()) + " --journal " + Quote(journalFile.string()) +
                            " --data-dir " + Quote(data.string()) + " --levels 2",
                        scratch.path);
    server.Stop();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The reply has no banners (the sample's banner page lives elsewhere): that
    // unit's warning is the only line on the error stream.
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);)
        EXPECT_NE(line.find("[ostrel] "), std::string::npos) << line;

    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "POST /api/queue"), 1);
        for (const char* media : {"GET /media/v1.mp4", "GET /media/i1.mp4", "GET /html/full.html"})
            EXPECT_EQ(std::count(requests.begin(), requests.end(), media), 1) << media;
    }
    int clips = 0;
    for (const auto& entry : fs::directory_iterator(data / "persistent" / "Temp"))
        if (entry.path().extension() == ".mp4") ++clips;
    EXPECT_GE(clips, 2);

    // The interstitials the policy asked for were the cross-promotion units', shown from the cache.
    int shows = 0;
    std::ifstream in(journalFile);
    for (std::string line; std::getline(in, line);) {
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.value("target", "") != "com.tollane.crosspromotion.WebViewInterstitial") continue;
        ++shows;
        const auto& args = entry["args"];
        ASSERT_EQ(args.size(), 3u) << line;
        EXPECT_NE(args[1].get<std::string>().find("/persistent/Temp/full_"), std::string::npos) << line;
        EXPECT_NE(args[2].get<std::string>().find("/persistent/Temp/i1_"), std::string::npos) << line;
    }
    EXPECT_GE(shows, 2);
    std::istringstream out(r.out);
    int shownLines = 0;
    for (std::string line; std::getline(out, line);)
        if (line.find("advert: interstitial shown") != std::string::npos) {
            ++shownLines;
            EXPECT_NE(line.find("(cross-promotion)"), std::string::npos) << line;
        }
    EXPECT_GE(shownLines, shows) << r.out;
}

struct PromoVideoCase {
    const char* outcome;  ///< how the promotional video ends on the device
    bool paid;            ///< whether the wheel's reward is credited
};

// The mediation has no rewarded video and cross-promotion stands in ("OstrelRewardedInterval" 0):
// the policy counts the promotional video as ready, so after a win the autoplay
// takes the clock wheel and the promotional video plays in the native web view.
TEST(CrossPromoRoad, WithoutAMediationVideoTheClockWheelPlaysAPromotionalVideoAndItsRewardIsPaid) {
    for (const PromoVideoCase& c : std::vector<PromoVideoCase>{{"rewarded", true}, {"cancelled", false}}) {
        SCOPED_TRACE(c.outcome);
        PromoServer promo;
        Scratch scratch;
        auto profile = scratch.path / "profile.json";
        std::ofstream(profile) << R"({"servers": {"crossPromotion": ")" << promo.server.Url("/") << R"("},
            "adverts": {"rewarded": {"fill": false}, "crossPromotionRewarded": {"outcome": ")"
                               << c.outcome << R"("}},
            "remoteConfig": {"fetch": "succeed", "values": {"OstrelRewardedInterval": "0"}}})";
        auto journalFile = scratch.path / "journal.jsonl";
        auto r = RunFlarnow("--profile " + Quote(profile.string()) + " --journal " + Quote(journalFile.string()) +
                                " --data-dir " + Quote((scratch.path / "d").string()) + " --levels 1",
                            scratch.path);
        promo.server.Stop();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::istringstream err(r.err);
        for (std::string line; std::getline(err, line);)
            EXPECT_NE(line.find("[ostrel] "), std::string::npos) << line;
        EXPECT_EQ(promo.Count("GET /html/full_r.html"), 1);
        EXPECT_EQ(promo.Count("GET /media/r1.mp4"), 1);

        // The lines: asked for, shown and ended, each from cross-promotion, and the reward paid after a reward only.
        int asked = 0, shown = 0, watched = 0, cancelled = 0, paid = 0;
        bool coinsAfterWatched = false, pending = false;
        for (const std::string& line : OutLines(r.out)) {
            if (line.find("advert: the policy asks for a rewarded video (rewarded_continue)") != std::string::npos) ++asked;
            if (line.find("advert: rewarded video") == std::string::npos &&
                line.find("advert: no rewarded video") == std::string::npos) {
                if (pending && line.find("] coins +") != std::string::npos) coinsAfterWatched = true;
                if (line.find("autoplay: the clock wheel's video paid the reward x") != std::string::npos) {
                    ++paid;
                    EXPECT_TRUE(coinsAfterWatched) << r.out;  // credited before it is told
                }
                continue;
            }
            EXPECT_NE(line.find("(cross-promotion)"), std::string::npos) << line;
            shown += line.find("advert: rewarded video shown") != std::string::npos;
            if (line.find("advert: rewarded video watched") != std::string::npos) {
                ++watched;
                pending = true;
            }
            cancelled += line.find("advert: rewarded video cancelled") != std::string::npos;
        }
        EXPECT_GE(asked, 1) << r.out;
        EXPECT_EQ(shown, asked) << r.out;
        EXPECT_EQ(watched, c.paid ? asked : 0) << r.out;
        EXPECT_EQ(cancelled, c.paid ? 0 : asked) << r.out;
        EXPECT_EQ(paid, watched) << r.out;

        // The journal: each video was the web view's, with the cached page and clip; the mediation showed none.
        int webViewShows = 0, mediationShows = 0;
        for (const auto& entry : Journal(journalFile)) {
            const std::string target = entry.value("target", "");
            const std::string method = entry.value("method", "");
            mediationShows += method == "ShowRewardedVideo";
            if (target != "com.tollane.crosspromotion.WebViewRewarded" || method != "ShowRewarded") continue;
            ++webViewShows;
            const auto& args = entry["args"];
            ASSERT_EQ(args.size(), 3u) << entry.dump();
            EXPECT_NE(args[1].get<std::string>().find("/persistent/Temp/full_r_"), std::string::npos) << entry.dump();
            EXPECT_NE(args[2].get<std::string>().find("/persistent/Temp/r1_"), std::string::npos) << entry.dump();
        }
        EXPECT_EQ(webViewShows, asked);
        EXPECT_EQ(mediationShows, 0);
        // Each promotional video shown reported its impression to the server.
        std::lock_guard lock(promo.mutex);
        const auto impressions = std::count_if(promo.events.begin(), promo.events.end(), [&](const std::string& body) {
            auto event = nlohmann::json::parse(body, nullptr, false);
            return event.is_object() && event.value("asset", "") == promo.server.Url("/media/r1.mp4");
        });
        EXPECT_EQ(impressions, asked);
    }
}

}  // namespace
