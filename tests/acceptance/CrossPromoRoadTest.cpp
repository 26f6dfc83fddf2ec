// The cross-promotion road of a run against a local cross-promotion server:
// one queue query, the creatives' media prefetched into the cache, and the
// advert policy's interstitials shown by the cross-promotion units in the
// native web view with the cached page and clip.

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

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

TEST(CrossPromoRoad, ARunQueriesTheServerOncePrefetchesTheMediaAndShowsCrossPromotionInterstitials) {
    ::Platform::LoopbackServer server;
    std::mutex mutex;
    std::vector<std::string> requests;
    auto note = [&](const httplib::Request& req) {
        std::lock_guard lock(mutex);
        requests.push_back(req.method + " " + req.path);
    };
    server.server().Post("/api/queue", [&](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content(Reply(server.Url("")), "application/json");
    });
    server.server().Post("/api/event", [&](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.status = 200;
    });
    server.server().Get(R"(/html/([\w.]+))", [&](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content("<html><video src=\"$asset_path_0$\"></video></html>", "text/html");
    });
    server.server().Get(R"(/media/(\w+)\.mp4)", [&](const httplib::Request& req, httplib::Response& res) {
        note(req);
        res.set_content("clip " + std::string(req.matches[1]), "video/mp4");
    });
    server.server().set_keep_alive_max_count(1);
    server.Start();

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
        if (line.find("advert: interstitial shown") != std::string::npos) ++shownLines;
    EXPECT_GE(shownLines, shows) << r.out;
}

}  // namespace
