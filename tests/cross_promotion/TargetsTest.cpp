// The click and impression targets, the address checks and the installed-app filter.
#include <gtest/gtest.h>
#include <httplib.h>

#include "TestSupport.h"
#include "cross_promotion/Filters/LocalAdFilter.h"
#include "cross_promotion/Targets/Addresses.h"
#include "cross_promotion/Targets/DefaultTargets.h"
#include "platform/device/Device.h"
#include "platform/testing/LoopbackServer.h"

using namespace Pelmark::CrossPromo;
using CrossPromoTests::Await;

namespace {

// The routes each answer with a different kind of redirect. The target judges that answer and
// passes an address to the fake opener, whose list the tests compare.
class ClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.server().Get("/click/store", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "https://play.google.com/store/apps/details?id=com.promo.one");
        });
        // This host only begins with the store's name, so a check by prefix or by substring would
        // take it for the store.
        server.server().Get("/click/lookalike", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "https://play.google.com.evil.example/store?id=com.promo.one");
        });
        // The same location as the first route but with status 301, so the status alone makes the
        // difference between the two results.
        server.server().Get("/click/moved", [](const httplib::Request&, httplib::Response& res) {
            res.status = 301;
            res.set_header("Location", "https://play.google.com/store/apps/details?id=com.promo.one");
        });
        // The location has no host and makes sense only when resolved against the click address.
        server.server().Get("/click/relative", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "/landing?from=click");
        });
        server.server().Get("/click/intent", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "intent://details?id=com.promo.one#Intent;scheme=market;end");
        });
        server.server().Get("/click/plain", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
        // The routes are in place before the server starts to answer.
        server.Start();
        target.Initialize();
    }
    // Returns the fake's own list and not a copy, so clearing it here clears what the opener has
    // recorded. The cast relies on the current device holding the fake opener.
    std::vector<std::string>& Opened() {
        return static_cast<::Platform::FakeUrlOpener&>(::Platform::Device::Current().urlOpener()).opened;
    }
    // Runs frames until the dispatch is complete, then returns whether the target took the click.
    bool Click(const std::string& path) {
        DisplayedAdInfo info;
        info.clickTrackingUrl = server.Url(path);
        return Await(world, target.ExecuteClick(AdUnit::Banner, info));
    }

    // Declared first, so it is built before the server and the target and destroyed after them.
    Engine::TestWorld world;
    ::Platform::LoopbackServer server;
    RedirectAndOpenStoreClickTarget target;
};

}  // namespace

TEST_F(ClickTest, AFoundRedirectToAStorePageOpensTheStoreApp) {
    EXPECT_TRUE(Click("/click/store"));
    // The web address becomes a market one that keeps the id from the query.
    EXPECT_EQ(Opened(), std::vector<std::string>{"market://details?id=com.promo.one"});
}

TEST_F(ClickTest, OnlyAFoundRedirectIsFollowedAndOnlyTheStoreHostIsTurnedIntoTheStoreApp) {
    // Without a redirect, or with a 301, the click address itself is opened. The relative location
    // gets the server's scheme, host and port, and the lookalike is opened unchanged as a web
    // page.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/click/plain", server.Url("/click/plain")},
        {"/click/moved", server.Url("/click/moved")},
        {"/click/relative", server.Url("/landing?from=click")},
        {"/click/lookalike", "https://play.google.com.evil.example/store?id=com.promo.one"},
    };
    for (const auto& [path, expected] : cases) {
        // The opener keeps adding to one list, so it is emptied for each case and the comparison
        // sees a single opening.
        Opened().clear();
        EXPECT_TRUE(Click(path)) << path;
        EXPECT_EQ(Opened(), std::vector<std::string>{expected}) << path;
    }
}

TEST_F(ClickTest, AnIntentRedirectOpensNothingAndTheDefaultTargetOpensTheClickAddress) {
    // The answer false leaves the click to another target. The default one, tried below, opens the
    // click address as given and does not look at the redirect behind it.
    EXPECT_FALSE(Click("/click/intent"));
    EXPECT_TRUE(Opened().empty());
    DefaultClickTarget fallback;
    DisplayedAdInfo info;
    info.clickTrackingUrl = server.Url("/click/intent");
    EXPECT_TRUE(Await(world, fallback.ExecuteClick(AdUnit::Banner, info)));
    EXPECT_EQ(Opened(), std::vector<std::string>{server.Url("/click/intent")});
}

TEST_F(ClickTest, AnUnreachableClickAddressFallsToTheNextTarget) {
    ::Platform::RawLoopbackServer reset(::Platform::RawLoopbackServer::Mode::Reset);
    DisplayedAdInfo info;
    info.clickTrackingUrl = reset.Url("/click");
    // A failed connection gives false and not an exception, and the empty address below gives the
    // same result. In both cases nothing may have been opened.
    EXPECT_FALSE(Await(world, target.ExecuteClick(AdUnit::Banner, info)));
    info.clickTrackingUrl = "";
    EXPECT_FALSE(Await(world, target.ExecuteClick(AdUnit::Banner, info)));
    EXPECT_TRUE(Opened().empty());
}

TEST(DefaultClickTargetTest, OpensOnlyHttpHttpsAndMarketAddresses) {
    Engine::TestWorld world;
    DefaultClickTarget target;
    auto& opened = static_cast<::Platform::FakeUrlOpener&>(::Platform::Device::Current().urlOpener()).opened;
    // The result and the opener have to agree: a refused scheme gives false and leaves the list
    // empty, and an accepted one gives true and exactly one entry. An empty address counts as
    // refused.
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://promo.example/x", true}, {"http://promo.example/x", true}, {"market://details?id=a", true},
        {"intent://x#Intent;end", false},   {"file:///sdcard/x", false},      {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& [url, opens] : cases) {
        opened.clear();
        DisplayedAdInfo info;
        info.clickTrackingUrl = url;
        EXPECT_EQ(CrossPromoTests::Await(world, target.ExecuteClick(AdUnit::Interstitial, info)), opens) << url;
        EXPECT_EQ(opened.size(), opens ? 1u : 0u) << url;
    }
}

TEST(AddressesTest, StoreHostServerAddressesAndRedirectResolution) {
    using namespace Addresses;
    EXPECT_TRUE(IsStoreHost("play.google.com"));
    // A subdomain of the store host is accepted. The next two show why the match must end at the
    // end of the name and start at a dot: one adds text behind it, the other glues text in front.
    EXPECT_TRUE(IsStoreHost("www.play.google.com"));
    EXPECT_FALSE(IsStoreHost("play.google.com.evil.example"));
    EXPECT_FALSE(IsStoreHost("notplay.google.com"));
    EXPECT_TRUE(IsAllowedServerUrl("https://ostrel.example/"));
    // Plain http is accepted for this machine alone, while other hosts need https. The ftp case
    // shows that a local host does not excuse another scheme.
    EXPECT_TRUE(IsAllowedServerUrl("http://127.0.0.1:8089/"));
    EXPECT_TRUE(IsAllowedServerUrl("http://localhost/"));
    EXPECT_FALSE(IsAllowedServerUrl("http://ostrel.example/"));
    EXPECT_FALSE(IsAllowedServerUrl("ftp://127.0.0.1/"));
    // Scheme, host and port are kept, and the old path and query are both replaced.
    EXPECT_EQ(WithPath("https://h.example:444/some/path?q=1", "api/queue"), "https://h.example:444/api/queue");
    // A relative path replaces the last segment and drops the query, so /a/b?x with c gives /a/c.
    // Two leading slashes keep just the scheme of the base, and a location with its own scheme
    // comes back unchanged.
    EXPECT_EQ(Resolve("http://h/a/b?x", "c"), "http://h/a/c");
    EXPECT_EQ(Resolve("http://h/a/b", "//other/p"), "http://other/p");
    EXPECT_EQ(Resolve("http://h/a/b", "intent:x"), "intent:x");
}

TEST(ImpressionTargetTest, TriesAnImpressionAddressThreeTimesThenPassesItOn) {
    Engine::TestWorld world;
    ::Platform::LoopbackServer server;
    // Atomic because the handler raises it on a server thread while the test reads it on its own.
    std::atomic<int> hits{0};
    server.server().Get("/imp/fail", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.status = 500;
    });
    server.server().Get("/imp/ok", [&](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server.Start();
    DefaultImpressionTarget target;
    DisplayedAdInfo info;
    EXPECT_FALSE(Await(world, target.ExecuteImpression(AdUnit::Banner, info)));  // no address
    info.impressionTrackingUrl = server.Url("/imp/fail");
    EXPECT_FALSE(Await(world, target.ExecuteImpression(AdUnit::Banner, info)));
    // Exactly three: fewer would mean it gave up early, more would mean the tries go on after the
    // last one.
    EXPECT_EQ(hits.load(), 3);
    EXPECT_TRUE(world.log().Contains("[cp] Can't execute impression request on attempt 3 of 3."));
    info.impressionTrackingUrl = server.Url("/imp/ok");
    // The same target object succeeds after its failures, so a failed address leaves nothing
    // behind that blocks the next impression.
    EXPECT_TRUE(Await(world, target.ExecuteImpression(AdUnit::Banner, info)));
}

TEST(LocalAdFilterTest, HidesInstalledApps) {
    Engine::TestWorld world;
    auto& activity = static_cast<::Platform::FakeActivity&>(::Platform::Device::Current().activity());
    // The filter takes no list of apps; it gets its answer from the current device, which is why
    // the package is added to the fake activity.
    activity.installedPackages.insert("com.promo.installed");
    LocalAdFilter filter;
    AdFilterArgs args;
    args.bundleId = "com.promo.installed";
    EXPECT_FALSE(filter.CanShowAd(args));
    args.bundleId = "com.promo.other";
    EXPECT_TRUE(filter.CanShowAd(args));
}
