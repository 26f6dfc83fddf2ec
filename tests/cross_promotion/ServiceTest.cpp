// The service as the facade starts it: configuration, targets, queries and dispatch.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core_services/Initialization/Core.h"
#include "cross_promotion/Assets/AssetsDownloadManager.h"
#include "cross_promotion/Controllers/AdUnitControllerBase.h"
#include "cross_promotion/CrossPromoService.h"
#include "cross_promotion/Ostrel/OstrelConnector.h"
#include "cross_promotion/Targets/DefaultTargets.h"
#include "engine/core/TypeRegistry.h"
#include "engine/testing/TestWorld.h"

using namespace Pelmark;
using namespace Pelmark::CrossPromo;

namespace {

/// A waterfall source that only keeps the lookup it is given.
class KeepingSource final : public IWaterfallsSource {
public:
    // Static because the service creates the source from its type name and the test has no
    // instance to ask.
    static inline AdControllerLookup lookup;
    static inline int stops = 0;
    void Initialize(AdControllerLookup l) override { lookup = std::move(l); }
    // Clearing the lookup releases whatever the function holds, which would otherwise live on in
    // the static after the service has stopped.
    void Deinitialize() override {
        ++stops;
        lookup = nullptr;
    }
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string&, AdUnit,
                                                                              unsigned int) override {
        return Engine::FromResult<std::shared_ptr<IAdSignature>>(nullptr);
    }
};

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The configuration refers to the source by this string, so it has to be registered before
        // Core starts.
        Engine::TypeRegistry::Class<KeepingSource>("CrossPromoTests.KeepingSource").Implements<IWaterfallsSource>();
        // A static keeps its value from one test to the next, so the count is set back here.
        KeepingSource::stops = 0;
    }
    // The argument is pasted in as the value of the CrossPromo section, so it must be a complete
    // JSON object. The file is written and the world restarted before Core starts, so that Core
    // reads the new text.
    std::shared_ptr<CrossPromoService> StartWith(const std::string& crossPromo) {
        world.WriteAsset("Resources/Core/config.json",
                         R"({"diagnostics":{"throwExceptions":false},"CrossPromo":)" + crossPromo + "}");
        world.Restart();
        bool ok = false;
        Core::Initialize([&](bool result) { ok = result; });
        // No frame is run here, so the callback must have been called before Initialize returned.
        EXPECT_TRUE(ok);
        return Core::GetService<CrossPromoService>();
    }
    // Core stops while world still exists. One test has already stopped Core by itself, so this
    // can be a second call.
    void TearDown() override { Core::Deinitialize(); }

    Engine::TestWorld world;
};

// The content address uses a local port where the tests expect no listener, so a prefetch of it
// ends in a failure. There is no page address.
WaterfallEntry Entry(const std::string& app) {
    WaterfallEntry e;
    e.internalId = app;
    e.targetPlacement = "default";
    e.contentAssetsUrl["video"] = "http://127.0.0.1:1/" + app + ".mp4";
    return e;
}

}  // namespace

TEST_F(ServiceTest, WithoutAWaterfallSourceTheServiceAnswersNothing) {
    auto service = StartWith(R"({"maximumConcurrentDownloads":5})");
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(world.log().Contains("Could not initialize Cross Promo service. The waterfall source is not set!"));
    EXPECT_FALSE(service->IsInitialized());
    // The configuration is applied even though the service did not initialise. The queries below
    // answer with an empty list, false and null, so callers need no check of their own first.
    EXPECT_EQ(service->GetAssetsDownloadManager().MaximumActiveDownloads(), 5);
    EXPECT_TRUE(service->ImpressionTargets().empty());
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::Banner));
    EXPECT_EQ(service->GetAd<Rewarded>(), nullptr);
}

TEST_F(ServiceTest, AnUnknownSourceTypeLeavesTheServiceUninitialised) {
    // A type name the registry does not know stops this service alone: StartWith still expects
    // Core to report success.
    auto service = StartWith(R"({"waterfallsSource":"No.Such.Source"})");
    EXPECT_TRUE(world.log().Contains("The waterfall source instance type is not assignable to IWaterfallsSource!"));
    EXPECT_FALSE(service->IsInitialized());
}

TEST_F(ServiceTest, StartsItsPartsInOrderAndAnswersNothingOnceStopped) {
    auto service = StartWith(R"({"waterfallsSource":"CrossPromoTests.KeepingSource",
        "bannerConfiguration":{"defaultPlacementIdentifier":"top"}})");
    ASSERT_TRUE(service->IsInitialized());
    ASSERT_EQ(service->ImpressionTargets().size(), 2u);
    EXPECT_NE(dynamic_cast<DefaultImpressionTarget*>(service->ImpressionTargets()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<Ostrel::OstrelImpressionTarget*>(service->ImpressionTargets()[1].get()), nullptr);
    ASSERT_EQ(service->ClickTargets().size(), 2u);
    // The targets stand from the higher priority to the lower, 80 before -1000.
    EXPECT_EQ(service->ClickTargets()[0]->Priority(), 80);
    EXPECT_EQ(service->ClickTargets()[1]->Priority(), -1000);
    ASSERT_TRUE(KeepingSource::lookup);
    // The source receives a function and not the service. It has to lead to the same controller
    // object, or delivered creatives would end up where the service does not look.
    EXPECT_EQ(KeepingSource::lookup(AdUnit::Banner), service->GetAdUnitController(AdUnit::Banner));
    EXPECT_EQ(service->GetAdUnitConfiguration(AdUnit::Banner)->defaultPlacementIdentifier, "top");
    // The configuration has no section for the embedded square, so this is a default, while the
    // banner's placement above comes from the JSON.
    EXPECT_EQ(service->GetAdUnitConfiguration(AdUnit::EmbeddedSquare)->adsDownloadedInAdvance, 2);
    // A value outside the known units throws and does not answer null. So does the plain IAd type,
    // which stands for no single unit.
    EXPECT_THROW(service->GetAdUnitController(static_cast<AdUnit>(4)), std::out_of_range);
    EXPECT_THROW(CrossPromoService::ConvertTypeToAdUnit<IAd>(), std::invalid_argument);

    auto square = service->GetAdUnitController(AdUnit::EmbeddedSquare);
    square->SetWaterfallsData({Entry("com.promo.a")});
    // The controller counts as available once it has waterfall data, even though the creative has
    // no local file yet.
    EXPECT_TRUE(square->IsAvailable());
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::EmbeddedSquare, ""));
    // The prefetch of the creative fails (nothing listens there); the creative is not offered.
    ASSERT_TRUE(CrossPromoTests::StepUntil(world, [&] { return world.log().Contains("[CP] Could not download asset"); }));
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::EmbeddedSquare, "default"));

    // The test's own pointer keeps the service object alive past the stop. It has to go on
    // answering false and null, since callers may hold such a pointer too.
    Core::Deinitialize();
    EXPECT_EQ(KeepingSource::stops, 1);
    EXPECT_FALSE(service->IsInitialized());
    EXPECT_FALSE(service->IsAdAvailable(AdUnit::EmbeddedSquare, "default"));
    EXPECT_EQ(service->GetAd(AdUnit::EmbeddedSquare), nullptr);
}

TEST_F(ServiceTest, AnImpressionAdvancesTheQueueEvenWhenNoTargetTakesIt) {
    auto service = StartWith(R"({"waterfallsSource":"CrossPromoTests.KeepingSource"})");
    auto banner = service->GetAdUnitController(AdUnit::Banner);
    // Two creatives leave room for a visible step, where a single one could wrap round to the same
    // index.
    banner->SetWaterfallsData({Entry("com.promo.a"), Entry("com.promo.b")});
    auto* base = dynamic_cast<AdUnitControllerBase*>(banner.get());
    ASSERT_NE(base, nullptr);
    const int before = base->GetQueue("default")->CurrentAdIndex();
    DisplayedAdInfo info;
    info.placementIdentifier = "default";
    info.impressionTrackingUrl = "http://127.0.0.1:1/imp";  // refused: nothing listens
    // The dispatch needs frames to finish, and none has run when the index is read. The queue
    // therefore moves on at the impression itself, whatever the targets answer later.
    service->ExecuteImpression(AdUnit::Banner, info);
    EXPECT_EQ(base->GetQueue("default")->CurrentAdIndex(), before + 1);
    ASSERT_TRUE(CrossPromoTests::StepUntil(
        world, [&] { return world.log().Contains("[cp] Could not find suitable target for impression!"); }));
    EXPECT_TRUE(world.log().Contains("[cp] Can't execute impression request on attempt 3 of 3."));
    // The prefetch is waited for as well, so that its failure is logged before the service stops.
    ASSERT_TRUE(CrossPromoTests::StepUntil(world, [&] { return world.log().Contains("[CP] Could not download asset"); }));
}
