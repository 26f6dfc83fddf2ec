// The asset service against a loopback server: temporary resources by content
// type and version, configured resources with variants, the busy variant,
// cancel, textures, bundles and the start-up cleanup.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "assets/ImageFiles.h"
#include "core_services/Assets/AssetsService.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Threading/ThreadUtility.h"
#include "core_services/Web/WebRequest.h"
#include "core_services/utility/Application.h"
#include "engine/testing/TestWorld.h"
#include "web/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;
using namespace Pelmark::Assets;
using Pelmark::Utility::ThreadUtility;

// Fixture that runs the real service against a loopback HTTP server and a TestWorld, which
// supplies the log, the clock and the shipped assets. SetUp puts up the routes, Start writes a
// configuration and initializes a service, and a test then waits by pumping callbacks and frames.
// Calling Start again within one test imitates a restart, since the new service finds the files
// the earlier one left behind.
class AssetsServiceTest : public testing::Test {
protected:
    void SetUp() override {
        Pelmark::RegisterServiceTypes();
        auto& http = server.server();
        // /typed/<name>?type=<content type>: a small body of that type.
        http.Get(R"(/typed/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            // The hit count is the evidence for cache use: a load that leaves it unchanged did not
            // reach this route. Routes without CountHit serve tests that look at the outcome
            // alone.
            server.CountHit();
            res.set_content("body of " + req.matches[1].str(), req.get_param_value("type").c_str());
        });
        http.Get("/media/logo.png", [this](const httplib::Request&, httplib::Response& res) {
            server.CountHit();
            res.set_content(Testing::MakePng(4, 3), "image/png");
        });
        http.Get("/media/not-an-image.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain words", "image/png");
        });
        http.Get("/media/missing.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        http.Get("/media/half.mp4", [](const httplib::Request&, httplib::Response& res) {
            // Announces 1000 bytes but sends 400. The next call comes with offset 400 and returns
            // false, which ends the transfer with 600 bytes missing, so the client sees a broken
            // download although the response began as a success.
            res.set_content_provider(1000, "video/mp4", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset >= 400) return false;
                const std::string part(400, 'v');
                return sink.write(part.data(), part.size());
            });
        });
        http.Get("/media/slow.png", [this](const httplib::Request&, httplib::Response& res) {
            server.CountHit();
            // 2,000,000 bytes in pieces of 4096 make about 489 pieces, and with 20 ms before each
            // the transfer takes close to ten seconds. That keeps the variant busy long enough for
            // a test to inspect or cancel it. A false from Pause ends the transfer early.
            res.set_content_provider(2'000'000, "image/png", [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                if (!server.Pause(std::chrono::milliseconds(20))) return false;
                const std::string chunk(4096, 's');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        http.Get("/bundles/level.bundle", [this](const httplib::Request&, httplib::Response& res) {
            server.CountHit();
            // Large enough that loading the bundle reports progress more than once, which the
            // bundle test checks.
            res.set_content(std::string(3'000'000, 'b'), "application/octet-stream");
        });
        server.Start();
        // The clock is pinned because the retention tests give file ages as offsets from Now();
        // the real date must not influence them.
        world.clock().SetUtcNow(Now());
    }
    void TearDown() override {
        // Stopping the server first ends what the routes are still sending, so the drain that
        // follows can collect those completions too.
        server.Stop();
        // Let late completions of cancelled transfers land before the world goes.
        Drain(std::chrono::milliseconds(100));
    }

    static Engine::DateTime Now() {
        return *Engine::DateTime::FromParts(2026, 5, 20, 12, 0, 0, 0, Engine::DateTimeKind::Utc);
    }
    // One resource per situation. "intro" requires version 2, and its path starts with a slash
    // although the base URL already ends in one; "broken" points at bytes that are not an image;
    // "level" has two variants and no default; "shipped" also has a copy in the streaming assets.
    // The cleanup tests count against the retention of 7 days given here.
    std::string Config(const std::string& extra = "") const {
        return R"({"diagnostics":{"throwExceptions":false},"CoreAssets":{"timeout":5000,"temporaryResourcesRetention":7,)"
               R"("serverConfig":{"url":")" +
               server.Url("/") + R"("},"resources":[)"
               R"({"identifier":"intro","defaultVariant":{"serverRelativePath":"/media/logo.png","requiredVersion":2}},)"
               R"({"identifier":"broken","defaultVariant":{"serverRelativePath":"media/not-an-image.png"}},)"
               R"({"identifier":"level","variants":[{"identifier":"hd","serverRelativePath":"bundles/level.bundle"},)"
               R"({"identifier":"sd","serverRelativePath":"media/slow.png"}]},)"
               R"({"identifier":"shipped","defaultVariant":{"serverRelativePath":"media/logo.png",)"
               R"("streamingAssetsPath":"shipped.png","versionInStreamingAssets":1}})" +
               extra + "]}}";
    }
    // The configuration must be written before Initialize, which reads it; an empty argument
    // stands for Config(). The start-up cleanup has also run by the time this returns, so files a
    // test wants it to see have to be planted with Write beforehand.
    std::shared_ptr<AssetsService> Start(const std::string& config = "") {
        world.WriteAsset("Resources/Core/config.json", config.empty() ? Config() : config);
        auto service = std::make_shared<AssetsService>();
        service->Initialize();
        return service;
    }
    fs::path Persistent() const { return Pelmark::Platform::Application::PersistentDataPath(); }
    void Write(const std::string& relative, const std::string& text) const {
        // An ofstream does not create folders, so the parents are made first. The stream on the
        // next line is a temporary that closes at the end of its statement, so the file is
        // complete when Write returns.
        fs::create_directories((Persistent() / relative).parent_path());
        std::ofstream(Persistent() / relative, std::ios::binary) << text;
    }
    std::string Read(const fs::path& path) const {
        // A file that does not exist reads as an empty string, because a stream that failed to
        // open yields no characters. The test then fails on its comparison and not on an
        // exception.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Runs queued callbacks for a fixed time, for completions that a test has no condition to wait
    // on. Unlike WaitFor it does not step the world, so work that advances by frames gets none
    // from here.
    static void Drain(std::chrono::milliseconds duration) {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            ThreadUtility::InvokeAwaitingCallbacks();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool WaitFor(const std::function<bool()>& done) {
        // The pump runs queued callbacks and then steps the world, so finished transfers are
        // delivered and bundle loading advances while the test waits. Without it the test thread
        // would only be polling a condition that nothing changes.
        return Testing::WaitFor(done, [this] {
            ThreadUtility::InvokeAwaitingCallbacks();
            world.Step();
        });
    }

    /// Downloads a temporary resource and waits; the request and whether it succeeded.
    std::pair<std::shared_ptr<IAssetFileDownloadRequest>, bool> DownloadTemporary(AssetsService& service,
                                                                                  const std::string& url,
                                                                                  std::uint32_t version) {
        std::shared_ptr<IAssetFileDownloadRequest> result;
        // Empty means not finished, which a plain bool could not tell from failed. The callbacks
        // may run inside the call below, when the cache can answer, or later from WaitFor. A wait
        // that runs out is recorded as a test failure and returned as false.
        std::optional<bool> ok;
        service.DownloadTemporaryResource(
            url, version, {},
            [&](const std::shared_ptr<IAssetFileDownloadRequest>& request) { result = request, ok = true; },
            [&](const std::shared_ptr<IAssetFileDownloadRequest>& request) { result = request, ok = false; });
        EXPECT_TRUE(WaitFor([&] { return ok.has_value(); }));
        return {result, ok.value_or(false)};
    }
    // Lists regular files only, as sorted paths relative to the persistent folder with forward
    // slashes, so results compare equal on all platforms and in spite of the unspecified directory
    // order. A missing folder sets the error code and gives an empty list. Empty folders do not
    // show up and need a check of their own.
    std::vector<std::string> FilesUnder(const std::string& folder) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(Persistent() / folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file()) out.push_back(fs::relative(it->path(), Persistent()).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Declared before the server, so it is built first and destroyed last; the server's routes are
    // gone before the world is.
    Engine::TestWorld world;
    Testing::LoopbackServer server;
};

// ---- temporary resources --------------------------------------------------------------

struct TypeCase {
    // Becomes part of the generated test name, so it has to be unique in the list and made of
    // letters, digits or underscores.
    const char* title;
    const char* contentType;
    // Empty for a content type that gets no extension; the cached file then has the bare base
    // name.
    const char* extension;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class TemporaryByType : public AssetsServiceTest, public testing::WithParamInterface<TypeCase> {};

TEST_P(TemporaryByType, IsCachedUnderItsNameAndHashWithTheExtensionOfItsType) {
    auto service = Start();
    // The type travels as a query value, so characters such as the semicolon, space and equals
    // sign in "text/html; charset=utf-8" must be escaped to arrive whole.
    const std::string url = server.Url("/typed/promo.bin?type=") + Pelmark::Web::UrlEncodedPayload::Escape(GetParam().contentType);
    auto [request, ok] = DownloadTemporary(*service, url, 1);
    ASSERT_TRUE(ok) << request->Error();

    // The base name is the last path segment without its own extension, then the hash of the full
    // URL. The query counts towards that hash, so two types requested under the same name are
    // separate entries.
    const std::string base = "Temp/promo_" + std::to_string(AssetsCache::UrlHash(url));
    const fs::path file = Persistent() / (base + GetParam().extension);
    EXPECT_EQ(request->DestinationPath(), file.string());
    EXPECT_EQ(Read(file), "body of promo.bin");
    const std::string sidecar = Read(Persistent() / (base + ".meta"));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // what follows the size in the sidecar is left open. The size is 17 because "body of " has 8
    // characters and "promo.bin" has 9.
    EXPECT_EQ(sidecar.rfind(R"({"fileVersion":1,"mimeType":")" + std::string(GetParam().contentType) +
                                R"(","fileExtension":")" + GetParam().extension + R"(","fileSize":17,)",
                            0),
              0u)
        << sidecar;
    EXPECT_EQ(service->GetCachedTemporaryResourcePath(url), file.string());
    // The content and its sidecar, and no partial download left beside them.
    EXPECT_EQ(FilesUnder("Temp").size(), 2u);
}

// The header value is matched as a whole: "text/html" gives .html, but the same type with a
// charset parameter gives no extension. Both spellings of the JPEG type lead to .jpg.
INSTANTIATE_TEST_SUITE_P(
    ContentTypes, TemporaryByType,
    testing::Values(TypeCase{"Png", "image/png", ".png"}, TypeCase{"Jpeg", "image/jpeg", ".jpg"},
                    TypeCase{"Jpg", "image/jpg", ".jpg"}, TypeCase{"Gif", "image/gif", ".gif"},
                    TypeCase{"Mp4", "video/mp4", ".mp4"}, TypeCase{"Html", "text/html", ".html"},
                    TypeCase{"HtmlWithCharset", "text/html; charset=utf-8", ""},
                    TypeCase{"Other", "application/octet-stream", ""}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(AssetsServiceTest, CachedVersionsAreComparedWithTheRequiredOne) {
    auto service = Start();
    const std::string url = server.Url("/typed/clip.mp4?type=video/mp4");
    ASSERT_TRUE(DownloadTemporary(*service, url, 3).second);
    ASSERT_EQ(server.Hits(), 1);

    EXPECT_TRUE(service->IsTemporaryResourceUpToDate(url, 3));
    // Has to come before the check with version 2, because the log accumulates and that check is
    // the one that writes the warning. An exact match stays silent.
    EXPECT_FALSE(world.log().Contains("version is higher than required"));
    EXPECT_TRUE(service->IsTemporaryResourceUpToDate(url, 2)) << "a higher cached version serves";
    EXPECT_TRUE(world.log().Contains("Cached resource for URL '" + url +
                                     "' version is higher than required. It can cause unexpected error in future updates."));
    EXPECT_TRUE(DownloadTemporary(*service, url, 2).second);
    EXPECT_EQ(server.Hits(), 1) << "served from the cache";

    EXPECT_FALSE(service->IsTemporaryResourceUpToDate(url, 4));
    auto [request, ok] = DownloadTemporary(*service, url, 4);
    ASSERT_TRUE(ok);
    EXPECT_EQ(server.Hits(), 2) << "a lower cached version is downloaded again";
    EXPECT_TRUE(service->IsTemporaryResourceUpToDate(url, 4));
    // Version 4 replaced version 3 under the same base name, since the name depends on the URL and
    // not on the version.
    EXPECT_EQ(FilesUnder("Temp").size(), 2u);
}

TEST_F(AssetsServiceTest, AFailedDownloadLeavesNoCacheEntry) {
    auto service = Start();
    // These are the request's own status codes: the server's 404 is reported as 400, and a body
    // that ends early as 1.
    for (const auto& [path, status] : {std::pair<std::string, int>{"/media/missing.png", 400}, {"/media/half.mp4", 1}}) {
        auto [request, ok] = DownloadTemporary(*service, server.Url(path), 1);
        EXPECT_FALSE(ok) << path;
        ASSERT_TRUE(request) << path;
        EXPECT_EQ(request->StatusCode(), status) << path;
        EXPECT_TRUE(request->IsDone());
        EXPECT_FALSE(service->GetCachedTemporaryResourcePath(server.Url(path))) << path;
    }
    // The broken transfer had already received 400 bytes, so this also shows that its partial file
    // was removed.
    EXPECT_TRUE(FilesUnder("Temp").empty());
}

TEST_F(AssetsServiceTest, ACorruptSidecarOrACutFileIsDownloadedAgain) {
    auto service = Start();
    const std::string url = server.Url("/media/logo.png");
    const std::string base = AssetsCache::TemporaryBasePath(url);
    // The first sidecar is JSON that stops in the middle. The second parses and its version is
    // sufficient, but it promises 9999 bytes for a file of 3, so the size alone must give it away.
    for (const auto& [sidecar, file] :
         {std::pair<std::string, std::string>{"{\"fileVersion\":", "old"},
          {R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png","fileSize":9999})", "cut"}}) {
        // From the second round on, the index could still hold the good entry of the round before
        // and answer for the files planted below.
        service->Cache()->ClearIndex();
        Write(base + ".meta", sidecar);
        Write(base + ".png", file);
        EXPECT_FALSE(service->IsTemporaryResourceUpToDate(url, 1));
        auto [request, ok] = DownloadTemporary(*service, url, 1);
        ASSERT_TRUE(ok);
        EXPECT_EQ(Read(request->DestinationPath()), Testing::MakePng(4, 3));
        EXPECT_TRUE(service->IsTemporaryResourceUpToDate(url, 1));
    }
}

TEST_F(AssetsServiceTest, TwoDownloadsOfOneUrlShareOneTransfer) {
    auto service = Start();
    const std::string url = server.Url("/media/logo.png");
    int succeeded = 0;
    // No callbacks are pumped between the two calls, so the second finds the first still open and
    // joins it. Both success callbacks must run although the server is asked once.
    for (int i = 0; i < 2; ++i)
        service->DownloadTemporaryResource(url, 1, {}, [&](const auto&) { ++succeeded; }, {});
    ASSERT_TRUE(WaitFor([&] { return succeeded == 2; }));
    EXPECT_EQ(server.Hits(), 1);
}

TEST_F(AssetsServiceTest, AnEmptyUrlFailsWithoutARequest) {
    auto service = Start();
    std::vector<float> progress;
    bool failed = false;
    // Starts as a real object so that the null check below proves the failure callback was handed
    // a null request. Nothing is pumped in this test, so the callback must run before the call
    // returns.
    std::shared_ptr<IAssetFileDownloadRequest> given = std::make_shared<AssetFileDownloadRequest>(nullptr, "", "", 1, 1);
    service->DownloadTemporaryResource(
        "", 1, [&](float value) { progress.push_back(value); }, {},
        [&](const std::shared_ptr<IAssetFileDownloadRequest>& request) { failed = true, given = request; });
    EXPECT_TRUE(failed);
    EXPECT_EQ(given, nullptr);
    EXPECT_EQ(progress, std::vector<float>{1.f});
    EXPECT_TRUE(world.log().Contains("Invalid url ``."));
}

TEST_F(AssetsServiceTest, ATemporaryTextureDecodesAndIsThenLoadedFromTheCache) {
    auto service = Start();
    const std::string url = server.Url("/media/logo.png");
    auto first = service->LoadTemporaryTexture(url, 1);
    ASSERT_TRUE(WaitFor([&] { return first->IsDone(); }));
    ASSERT_TRUE(first->IsSuccessful()) << first->Error();
    ASSERT_TRUE(first->Texture);
    EXPECT_EQ(first->Texture->width, 4);
    EXPECT_EQ(first->Texture->height, 3);

    auto second = service->LoadTemporaryTexture(url, 1);
    // Checked without pumping anything: with the file in the cache, reading and decoding are
    // finished when the call returns.
    EXPECT_TRUE(second->IsDone()) << "a cached texture loads at once";
    EXPECT_TRUE(second->IsSuccessful());
    EXPECT_EQ(server.Hits(), 1);
}

// ---- configured resources --------------------------------------------------------------

TEST_F(AssetsServiceTest, AConfiguredTextureDownloadsOnceThenComesFromTheCache) {
    auto service = Start();
    EXPECT_FALSE(service->IsResourceUpToDate("intro"));
    auto request = service->LoadTexture("intro");
    EXPECT_EQ(request->State(), AssetRequestState::Downloading);
    EXPECT_TRUE(service->IsDownloadingResource("intro"));
    ASSERT_TRUE(WaitFor([&] { return request->IsDone(); }));
    ASSERT_TRUE(request->IsSuccessful()) << request->Error();
    EXPECT_EQ(request->State(), AssetRequestState::Idle);
    EXPECT_FLOAT_EQ(request->Progress(), 1.f);
    EXPECT_FALSE(service->IsDownloadingResource("intro"));
    // A configured resource is stored under its identifier, unlike a temporary one with its name
    // and hash. The .png comes from the content type the server sent.
    EXPECT_EQ(service->GetCachedResourcePath("intro"), (Persistent() / "AssetBundles/intro.png").string());
    EXPECT_TRUE(service->IsResourceUpToDate("intro"));

    auto again = service->LoadTexture("intro");
    EXPECT_TRUE(again->IsDone() && again->IsSuccessful());
    EXPECT_EQ(server.Hits(), 1);
    EXPECT_TRUE(world.log().Contains("Loading resource \"intro\" from local cache..."));
}

TEST_F(AssetsServiceTest, AConfiguredResourceCachedWithAnOlderVersionIsFetchedAgain) {
    // Planted before Start so that the service meets it as a leftover from an earlier run. The
    // cleanup keeps it, because "intro" is configured, and only the version comparison, 1 against
    // 2, makes it stale.
    Write("AssetBundles/intro.meta", R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png"})");
    Write("AssetBundles/intro.png", Testing::MakePng(1, 1));
    auto service = Start();
    EXPECT_FALSE(service->IsResourceUpToDate("intro")) << "version 1 is below the required 2";
    auto request = service->LoadTexture("intro");
    ASSERT_TRUE(WaitFor([&] { return request->IsDone(); }));
    // The old file is 1 pixel wide and the server's is 4, so the width tells which one was
    // decoded.
    EXPECT_EQ(request->Texture->width, 4);
    EXPECT_EQ(server.Hits(), 1);
}

TEST_F(AssetsServiceTest, AFileThatWillNotDecodeFinishesWithTheLoadFailure) {
    auto service = Start();
    auto request = service->LoadTexture("broken");
    ASSERT_TRUE(WaitFor([&] { return request->IsDone(); }));
    EXPECT_FALSE(request->IsSuccessful());
    // The transfer itself went well and keeps its 200. The failure arises in decoding, so callers
    // have to look at IsSuccessful and not at the status alone.
    EXPECT_EQ(request->StatusCode(), 200);
    EXPECT_EQ(request->Error(), "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
    EXPECT_FALSE(request->Texture);
}

TEST_F(AssetsServiceTest, ASecondLoadOfAVariantBeingDownloadedGetsAlreadyDownloading) {
    auto service = Start();
    // "sd" is served by the slow route, so it is certain to be in progress for the calls that
    // follow.
    auto first = service->LoadTexture("level", "sd");
    int secondFinished = 0;
    auto second = service->LoadTexture("level", "sd", [&](TextureRequest&) { ++secondFinished; }, {});
    EXPECT_EQ(secondFinished, 1) << "finished at once";
    EXPECT_EQ(second->StatusCode(), 402);
    EXPECT_EQ(second->Error(), kAlreadyDownloadingMessage);
    EXPECT_EQ(second->State(), AssetRequestState::Idle);
    // The rejected request must not take the place of the running one, or a later cancel would
    // reach the wrong request.
    EXPECT_EQ(service->GetCurrentDownloadRequest("level", "sd"), first);

    std::optional<int> downloadStatus;
    service->DownloadResource("level", "sd", {}, {}, [&](const auto& request) { downloadStatus = request->StatusCode(); });
    EXPECT_EQ(downloadStatus, 402) << "a download of a busy variant fails at once with the same status";
    service->CancelAllDownloads();
}

TEST_F(AssetsServiceTest, ACancelFinishesTheRequestOnceWithClientClosedRequest) {
    auto service = Start();
    int finished = 0;
    auto request = service->LoadTexture("level", "sd", [&](TextureRequest&) { ++finished; }, {});
    // Waits until the server has seen the request, so that the cancel hits a transfer that is
    // really under way and not one still waiting to be sent.
    ASSERT_TRUE(WaitFor([&] { return server.Hits() == 1; }));
    service->CancelDownload("level", "sd");

    // No pumping happens between the cancel and these checks, so CancelDownload has to finish the
    // request and run its callback before it returns.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(request->StatusCode(), 499);
    EXPECT_EQ(request->Error(), "Client closed the request.");
    EXPECT_FLOAT_EQ(request->Progress(), 1.f);
    EXPECT_EQ(request->State(), AssetRequestState::Idle);
    EXPECT_FALSE(service->IsDownloadingResource("level", "sd"));
    // The transfer's own cancellation arrives later and changes nothing.
    ASSERT_TRUE(WaitFor([&] { return request->FileDownloadRequest()->IsDone(); }));
    // Two requests are involved: the asset request ended with 499 at the cancel, while the file
    // request below it ends with 401 once its transfer stops. The late end must neither overwrite
    // the 499 nor call the callback again.
    EXPECT_EQ(request->FileDownloadRequest()->StatusCode(), 401);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(request->StatusCode(), 499);
    EXPECT_TRUE(FilesUnder("AssetBundles").empty());

    service->CancelDownload("level", "sd");
    EXPECT_TRUE(world.log().Contains(
        "There is no asset download request being active for the resource: level with variant sd."));
}

TEST_F(AssetsServiceTest, VariantsNeedADefaultChoiceAndUnknownNamesThrow) {
    auto service = Start();
    EXPECT_THROW(service->LoadTexture("nothing"), std::invalid_argument);
    EXPECT_THROW(service->LoadTexture("level", "4k"), std::invalid_argument);
    try {
        service->IsResourceUpToDate("level");
        FAIL() << "no default variant yet";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Resource with identifier \"level\" contains at least one variant. None from default "
                               "variants were found. Use GetVariant with variantName instead.");
    }
    // Added in the opposite order to the configuration, which lists "hd" first. The answer is
    // "hd", so the order of the resource's variants decides and not the order of these calls.
    service->AddDefaultVariant("sd");
    service->AddDefaultVariant("hd");
    // Nothing has been downloaded in this test, so the path has no extension and no file behind
    // it. A variant is placed in a folder named after its resource.
    EXPECT_EQ(service->GetCachedResourcePath("level"), (Persistent() / "AssetBundles/level/hd").string())
        << "the first variant in list order that is a default";
}

TEST_F(AssetsServiceTest, AShippedCopyServesWithoutANetworkRequest) {
    // The shipped image is 2 by 2 and the server's is 4 by 3, so the width checked below shows
    // which copy was loaded.
    world.WriteAsset("StreamingAssets/shipped.png", Testing::MakePng(2, 2));
    auto service = Start();
    EXPECT_TRUE(service->IsResourceUpToDate("shipped"));
    std::string destination;
    // The callback fills the string before the call returns, as the next line reads it without
    // waiting.
    service->DownloadResource("shipped", {}, [&](const auto& request) { destination = request->DestinationPath(); }, {});
    EXPECT_EQ(fs::path(destination).filename(), "shipped.png") << "the request names the file that serves it";
    auto texture = service->LoadTexture("shipped");
    EXPECT_TRUE(texture->IsDone() && texture->IsSuccessful());
    EXPECT_EQ(texture->Texture->width, 2);
    EXPECT_EQ(server.Hits(), 0);
}

TEST_F(AssetsServiceTest, ABundleLoadsOverFramesWithProgressAndOnlyOnce) {
    auto service = Start();
    std::vector<float> progress;
    auto bundle = service->LoadBundle("level", "hd", {}, [&](float value) { progress.push_back(value); });
    ASSERT_TRUE(WaitFor([&] { return bundle->IsDone(); }));
    ASSERT_TRUE(bundle->IsSuccessful()) << bundle->Error();
    ASSERT_TRUE(bundle->Bundle);
    EXPECT_EQ(bundle->Bundle->bytes().size(), 3'000'000u);
    EXPECT_GE(progress.size(), 2u);

    // The file is up to date, so no download is needed and the status is 200, but a bundle that is
    // still loaded cannot be loaded a second time.
    auto twice = service->LoadBundle("level", "hd");
    ASSERT_TRUE(WaitFor([&] { return twice->IsDone(); }));
    EXPECT_FALSE(twice->IsSuccessful());
    EXPECT_EQ(twice->StatusCode(), 200);
    EXPECT_EQ(twice->Error(), "Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
    // Loaded bundles are tracked for the whole process, so one left loaded here would show up in
    // the later test that expects that list to be empty.
    bundle->Bundle->Unload();
}

// ---- start-up cleanup ----------------------------------------------------------------------

TEST_F(AssetsServiceTest, StartRemovesUnownedFilesTempFilesPastTheRetentionAndPartialDownloads) {
    // Makes a sidecar with a chosen last use. The first 19 characters of the ISO text are the date
    // and time down to the second, as in 2026-05-20T12:00:00; fraction and zone are dropped.
    auto sidecar = [](const char* extension, Engine::DateTime lastUse) {
        return std::string(R"({"fileVersion":1,"mimeType":null,"fileExtension":")") + extension +
               R"(","lastUseTime":")" + lastUse.ToIsoString().substr(0, 19) + R"("})";
    };
    Write("AssetBundles/intro.meta", sidecar(".png", Now()));
    Write("AssetBundles/intro.png", "owned");
    Write("AssetBundles/retired/old.meta", sidecar("", Now()));
    Write("AssetBundles/retired/old", "unowned");
    // Six days is within the retention of 7 and eight is past it, so this pair encloses the limit.
    // The partial download below goes without having a sidecar or an age.
    Write("Temp/six_1.meta", sidecar(".mp4", Now().AddDays(-6)));
    Write("Temp/six_1.mp4", "kept");
    Write("Temp/eight_2.meta", sidecar(".png", Now().AddDays(-8)));
    Write("Temp/eight_2.png", "gone");
    Write("Temp/cut_3.download", "partial");

    auto service = Start();
    EXPECT_EQ(FilesUnder("AssetBundles"), (std::vector<std::string>{"AssetBundles/intro.meta", "AssetBundles/intro.png"}));
    EXPECT_FALSE(fs::exists(Persistent() / "AssetBundles/retired")) << "emptied folders go too";
    EXPECT_EQ(FilesUnder("Temp"), (std::vector<std::string>{"Temp/six_1.meta", "Temp/six_1.mp4"}));
    EXPECT_TRUE(world.log().Contains("Removed undefined assets resource from the cache: AssetBundles/retired/old"));
    EXPECT_TRUE(world.log().Contains("Removed unused assets temporary file from the cache: Temp/eight_2.png"));
}

TEST_F(AssetsServiceTest, AUseKeepsATemporaryFilePastItsDownloadDate) {
    auto service = Start();
    const std::string url = server.Url("/media/logo.png");
    ASSERT_TRUE(DownloadTemporary(*service, url, 1).second);
    world.clock().SetUtcNow(Now().AddDays(5));
    EXPECT_TRUE(DownloadTemporary(*service, url, 1).second);  // a use from the cache
    // Ten days after the download but five after the last use, so the file stays; counted from the
    // download it would be gone. At day 13 the last use is 8 days old. The up-to-date check at day
    // 10 therefore does not count as a use, or the age would be 3 days.
    world.clock().SetUtcNow(Now().AddDays(10));
    auto restarted = Start();
    EXPECT_TRUE(restarted->IsTemporaryResourceUpToDate(url, 1)) << "used 5 days ago";
    world.clock().SetUtcNow(Now().AddDays(13));
    auto later = Start();
    EXPECT_FALSE(later->IsTemporaryResourceUpToDate(url, 1)) << "not used for 8 days";
}

}  // namespace

namespace {

TEST(AssetsServiceSample, TheShippedConfigurationReadsCompletely) {
    // Uses the project's own assets in place of a written configuration, so the values below must
    // be changed together with the shipped file.
    Engine::TestWorld world(Engine::TestWorld::Assets::Project);
    Pelmark::RegisterServiceTypes();
    auto service = std::make_shared<AssetsService>();
    service->Initialize();
    auto node = service->ConfigNode();
    EXPECT_EQ(node->timeout, 60000);
    EXPECT_EQ(node->temporaryResourcesRetention, 7);
    EXPECT_EQ(node->TemporaryResourcesRetentionSpan(), Engine::TimeSpan::FromDays(7));
    ASSERT_EQ(node->resources.size(), 2u);
    EXPECT_EQ(service->VariantUrl(node->resources[0].defaultVariant), "http://127.0.0.1:8080/promo/menu_background.png");
    auto& intro = service->FindResource("Promo/Intro");
    ASSERT_EQ(intro.variants.size(), 2u);
    EXPECT_EQ(intro.variants[1].requiredVersion, 2u);
    EXPECT_EQ(service->VariantUrl(service->GetVariant(intro, "sd")), "http://127.0.0.1:8081/promo/intro_sd.bundle");
    EXPECT_EQ(intro.variants[0].resourceName, "promo_intro_hd");
    EXPECT_FALSE(world.log().Contains(Engine::LogType::Error, "CoreAssets"));
}

}  // namespace

namespace {

TEST_F(AssetsServiceTest, ADownloadOutlivesItsServiceAndStillFillsTheCache) {
    std::optional<bool> ok;
    {
        auto service = Start();
        service->DownloadTemporaryResource(server.Url("/media/logo.png"), 1, {}, [&](const auto&) { ok = true; },
                                           [&](const auto&) { ok = false; });
        auto load = service->LoadTexture("intro");
        // Both transfers are still open when the service is shut down and the scope drops its last
        // local reference. Their completions arrive afterwards and must not depend on the test
        // still holding the service.
        service->Deinitialize();
    }
    ASSERT_TRUE(WaitFor([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    // Nobody waits for the "intro" load, so its late completion gets time to arrive here. The new
    // service afterwards has to find the temporary file through what was saved on disk.
    Drain(std::chrono::milliseconds(200));
    auto restarted = Start();
    EXPECT_TRUE(restarted->IsTemporaryResourceUpToDate(server.Url("/media/logo.png"), 1));
}

}  // namespace

namespace {

TEST(AssetsServiceInTheCore, ABundleStillLoadingWhenTheCoreStopsFinishesWithoutABundle) {
    Engine::TestWorld world;
    Pelmark::RegisterServiceTypes();
    // The resource has a streaming assets path and no server path, so this test needs no loopback
    // server.
    world.WriteAsset("Resources/Core/config.json",
                     R"({"diagnostics":{"throwExceptions":false},"CoreAssets":{"resources":[{"identifier":"film",)"
                     R"("defaultVariant":{"streamingAssetsPath":"film.bundle"}}]}})");
    world.WriteAsset("StreamingAssets/film.bundle", std::string(3 << 20, 'f'));
    bool started = false;
    Pelmark::Core::Initialize([&](bool ok) { started = ok; });
    ASSERT_TRUE(started);
    auto assets = Pelmark::Core::Assets();
    ASSERT_TRUE(std::dynamic_pointer_cast<AssetsService>(assets)) << "the facade starts the real service";

    int finished = 0;
    auto request = assets->LoadBundle("film", [&](BundleRequest&) { ++finished; }, {});
    // One step reads one megabyte of the three, which leaves the load part way: progress above
    // zero, not done.
    world.Step();
    ASSERT_FALSE(request->IsDone()) << "three steps of one megabyte each";
    EXPECT_GT(request->Progress(), 0.f);
    Pelmark::Core::Deinitialize();
    // Three more steps would be enough to complete the load had it gone on. Checking the count
    // after them shows that the shutdown finished the request once and that no second completion
    // followed.
    world.Step(3);

    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->IsSuccessful());
    EXPECT_FALSE(request->Bundle);
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

}  // namespace
