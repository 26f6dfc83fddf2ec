// The settings pages of the build view in a whole run: the autoplay opens them
// once, taps the quality button (the switch's change is a line, and the choice is
// kept for the device), pages by a drag to the connection page and waits for its
// answer. Headless the probe stays on this machine: a loopback port where nothing
// listens (the page shows no connection), or a loopback server the profile names.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppRunner.h"
#include "platform/testing/LoopbackServer.h"

namespace {

using namespace Acceptance;

std::vector<std::string> Lines(const std::string& out, const std::string& fragment) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos) found.push_back(line);
    return found;
}

// Long enough for the splash, the first build view's upgrade and the visit.
constexpr const char* kFrames = " --frames 1600 --log-level warning";

TEST(SettingsPages, TheFirstBuildViewSwitchesTheQualityAndReachesTheConnectionPage) {
    Scratch scratch;
    const std::string common = "--data-dir " + Quote((scratch.path / "d").string()) + kFrames;
    auto first = RunFlarnow(common, scratch.path);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The sample device (API 30, 4096 MB) starts on LOW; the button's tap goes to ULTRA.
    EXPECT_EQ(Lines(first.out, "] quality LOW").size(), 2u) << first.out;
    EXPECT_EQ(Lines(first.out, "] quality LOW -> ULTRA").size(), 1u) << first.out;
    auto page = Lines(first.out, "the connection check: ");
    ASSERT_EQ(page.size(), 1u) << first.out;
    EXPECT_NE(page[0].find("page 2 of 3, the connection check: no connection"), std::string::npos) << page[0];
    EXPECT_EQ(first.err.find("[Error]"), std::string::npos) << first.err;
    // The visit ends with the pages closed: the build view goes on to the launch.
    EXPECT_FALSE(Lines(first.out, "state GAMEPLAY_COUNTDOWN").empty()) << first.out;

    // The choice is the device's: the next start begins on ULTRA, and the tap goes back to LOW.
    auto second = RunFlarnow(common, scratch.path);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Lines(second.out, "] quality ULTRA").size(), 2u) << second.out;
    EXPECT_EQ(Lines(second.out, "] quality ULTRA -> LOW").size(), 1u) << second.out;
}

TEST(SettingsPages, TheConnectionPageShowsItsContentWhenTheProbeIsAnswered) {
    Platform::LoopbackServer server;
    std::atomic<int> probes{0};
    server.server().Get("/generate_204", [&](const httplib::Request&, httplib::Response& res) {
        ++probes;
        res.status = 204;
    });
    server.Start();
    Scratch scratch;
    auto profile = scratch.path / "profile.json";
    std::ofstream(profile) << R"({"servers": {"connectionTest": ")" << server.Url("/generate_204") << R"("}})";
    auto r = RunFlarnow("--profile " + Quote(profile.string()) + " --data-dir " +
                            Quote((scratch.path / "d").string()) + kFrames,
                        scratch.path);
    server.Stop();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto page = Lines(r.out, "the connection check: ");
    ASSERT_EQ(page.size(), 1u) << r.out;
    EXPECT_NE(page[0].find("the connection check: its content"), std::string::npos) << page[0];
    // One probe when the pages open, one when the connection page comes up.
    EXPECT_EQ(probes.load(), 2);
}

}  // namespace
