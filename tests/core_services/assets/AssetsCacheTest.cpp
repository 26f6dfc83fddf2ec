// The asset cache's names, sidecars and entries, and the texture decoder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/ImageFiles.h"
#include "core_services/Assets/AssetsCache.h"
#include "core_services/Assets/TextureDecoder.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/testing/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using Pelmark::Assets::AssetMetadata;
using Pelmark::Assets::AssetsCache;
using Pelmark::Assets::TextureDecoder;

// ---- names ----------------------------------------------------------------------------

TEST(AssetsCacheNames, TheUrlHashIsTheAbsoluteFnv1aAndStable) {
    // FNV-1a 32 of "" is 0x811c9dc5 and of "a" 0xe40c292c; both are negative as 32-bit values.
    EXPECT_EQ(AssetsCache::UrlHash(""), 2128831035);
    EXPECT_EQ(AssetsCache::UrlHash("a"), 468965076);
    EXPECT_GE(AssetsCache::UrlHash("https://cdn.example/media/logo.png"), 0);
}

// The name is the last path segment without query and fragment, cut at its last dot, so
// archive.tar.gz gives archive.tar. A segment such as ...png, which would leave only dots, gives
// an empty name, as does a backslash or a control character. Percent escapes are not decoded:
// ..%2F..%2Fetc loses the part from its last dot and stays a single segment. A URL with no path
// falls back to its host, cdn.example, cut to cdn.
TEST(AssetsCacheNames, TheFileNameComesFromTheLastSegmentAndRefusesUnsafeNames) {
    const std::pair<const char*, std::string> cases[] = {
        {"https://cdn.example/media/logo.png", "logo"},
        {"https://cdn.example/media/logo.png?size=2#top", "logo"},
        {"https://cdn.example/a/archive.tar.gz", "archive.tar"},
        {"https://cdn.example/media/", ""},
        {"https://cdn.example/media/..", ""},
        {"https://cdn.example/media/...png", ""},
        {"https://cdn.example/media/..%2F..%2Fetc", "..%2F."},
        {"https://cdn.example/media/a\\..\\b.png", ""},
        {"https://cdn.example/media/tab\there.png", ""},
        {"https://cdn.example", "cdn"},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(AssetsCache::UrlFileName(url), name) << url;
    EXPECT_EQ(AssetsCache::UrlFileName("https://h/" + std::string(300, 'n') + ".png").size(), 100u);
    // The hash covers the whole URL, so a logo.png from another folder normally gets its own base
    // path although the name part is the same.
    EXPECT_EQ(AssetsCache::TemporaryBasePath("https://cdn.example/media/logo.png"),
              "Temp/logo_" + std::to_string(AssetsCache::UrlHash("https://cdn.example/media/logo.png")));
}

// The match is on the exact string: upper case or a charset parameter gives an empty extension,
// just as an unlisted type does.
TEST(AssetsCacheNames, ExtensionsFollowTheContentTypeExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"video/mp4", ".mp4"}, {"text/html", ".html"}, {"image/png", ".png"},   {"image/gif", ".gif"},
        {"image/jpg", ".jpg"}, {"image/jpeg", ".jpg"}, {"IMAGE/PNG", ""},        {"text/html; charset=utf-8", ""},
        {"", ""},              {"application/octet-stream", ""},
    };
    for (const auto& [type, extension] : cases) EXPECT_EQ(AssetsCache::ExtensionForContentType(type), extension) << type;
}

TEST(AssetsCacheNames, ResourcePathsStayInsideTheCache) {
    EXPECT_EQ(AssetsCache::ResourceBasePath("/intro", ""), "AssetBundles/intro");
    EXPECT_EQ(AssetsCache::ResourceBasePath("levels/one", "hd"), "AssetBundles/levels/one/hd");
    // Either argument could climb out of AssetBundles by itself, so each is tried. The refusal is
    // an exception here, not an empty result as in UrlFileName.
    EXPECT_THROW(AssetsCache::ResourceBasePath("../outside", ""), std::invalid_argument);
    EXPECT_THROW(AssetsCache::ResourceBasePath("intro", "../x"), std::invalid_argument);
}

// ---- entries ----------------------------------------------------------------------------

class AssetsCacheTest : public testing::Test {
protected:
    void SetUp() override {
        Pelmark::RegisterServiceTypes();
        root = world.tempDir() / "cache-root";
        fs::create_directories(root / "Temp");
        cache = std::make_unique<AssetsCache>(root.string());
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are written
    // out before the test calls the cache. Binary mode keeps the length exact for the fileSize
    // checks.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    // A missing file reads as an empty string, so tests of absence use fs::exists.
    std::string Read(const std::string& relative) const {
        std::ifstream in(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static Engine::DateTime At(int day, int hour = 12) {
        return *Engine::DateTime::FromParts(2026, 3, day, hour, 0, 0, 0, Engine::DateTimeKind::Utc);
    }

    // Declared first and so destroyed last: the cache goes before the world whose temporary folder
    // holds its root.
    Engine::TestWorld world;
    fs::path root;
    std::unique_ptr<AssetsCache> cache;
};

TEST_F(AssetsCacheTest, ACommitPutsTheFileInPlaceAndWritesTheSidecarInItsFieldOrder) {
    Write("Temp/x_1.download", "data");
    AssetMetadata metadata;
    metadata.fileVersion = 3;
    metadata.mimeType = "image/png";
    metadata.fileExtension = ".png";
    metadata.lastUseTime = At(1);
    // The test leaves fileSize unset; Commit fills in 4, the length of "data", as the sidecar
    // below shows.
    ASSERT_TRUE(cache->Commit("Temp/x_1", (root / "Temp/x_1.download").string(), metadata));

    EXPECT_EQ(Read("Temp/x_1.png"), "data");
    EXPECT_FALSE(fs::exists(root / "Temp/x_1.download"));
    EXPECT_EQ(Read("Temp/x_1.meta"), R"({"fileVersion":3,"mimeType":"image/png","fileExtension":".png","fileSize":4,)"
                                     R"("lastUseTime":"2026-03-01T12:00:00"})");
    // Dropping the index makes the next lookup depend on the sidecar on disk, as it would in a new
    // process.
    cache->ClearIndex();
    AssetMetadata read;
    ASSERT_TRUE(cache->IsCached("Temp/x_1", &read));
    EXPECT_EQ(read.fileVersion, 3u);
    EXPECT_EQ(cache->FilePath("Temp/x_1"), "Temp/x_1.png");
}

TEST_F(AssetsCacheTest, ARecommitWithAnotherExtensionLeavesOneFile) {
    Write("Temp/x_1.download", "one");
    AssetMetadata first;
    first.fileVersion = 1;
    first.fileExtension = ".png";
    ASSERT_TRUE(cache->Commit("Temp/x_1", (root / "Temp/x_1.download").string(), first));
    Write("Temp/x_1.download", "two!");
    AssetMetadata second;
    second.fileVersion = 2;
    second.fileExtension = ".jpg";
    ASSERT_TRUE(cache->Commit("Temp/x_1", (root / "Temp/x_1.download").string(), second));

    // An entry is identified by its base path, not its extension, so the old .png must go or no
    // sidecar would point to it.
    EXPECT_FALSE(fs::exists(root / "Temp/x_1.png"));
    EXPECT_EQ(Read("Temp/x_1.jpg"), "two!");
    cache->ClearIndex();
    EXPECT_EQ(cache->Metadata("Temp/x_1")->fileVersion, 2u);
}

// The title becomes the suffix of the GoogleTest name, so it must be unique and use only letters,
// digits or underscores.
struct DamageCase {
    const char* title;
    const char* sidecar;  // nullptr: none
    const char* file;     // nullptr: none
};

class DamagedEntry : public AssetsCacheTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedEntry, DoesNotReadAsCached) {
    if (GetParam().sidecar) Write("Temp/y_2.meta", GetParam().sidecar);
    if (GetParam().file) Write("Temp/y_2.png", GetParam().file);
    EXPECT_FALSE(cache->IsCached("Temp/y_2"));
}

// Each case breaks one condition of a usable entry: a sidecar, readable JSON, a version, an
// extension that is not a path, an existing file, a matching size. In FileCutShortByAKill the
// sidecar says 4000 bytes but the file has 4.
INSTANTIATE_TEST_SUITE_P(
    Sidecars, DamagedEntry,
    testing::Values(DamageCase{"NotJson", "{\"fileVersion\":1,\"fileExt", "data"},
                    DamageCase{"NoVersion", R"({"fileExtension":".png"})", "data"},
                    DamageCase{"ExtensionThatIsAPath", R"({"fileVersion":1,"fileExtension":"/../../y"})", "data"},
                    DamageCase{"FileMissing", R"({"fileVersion":1,"fileExtension":".png","fileSize":4})", nullptr},
                    DamageCase{"FileCutShortByAKill", R"({"fileVersion":1,"fileExtension":".png","fileSize":4000})",
                               "data"},
                    DamageCase{"NoSidecar", nullptr, "data"}),
    [](const auto& info) { return std::string(info.param.title); });

// With no fileSize there is nothing to compare, so an existing .gif is enough. Reading the missing
// size as zero would reject this 3-byte file.
TEST_F(AssetsCacheTest, ASidecarOfAnOlderWriterWithoutSizeIsTrusted) {
    Write("Temp/z_3.meta", R"({"fileVersion":2,"mimeType":"image/gif","fileExtension":".gif"})");
    Write("Temp/z_3.gif", "gif");
    EXPECT_TRUE(cache->IsCached("Temp/z_3"));
}

TEST_F(AssetsCacheTest, UsesAreWrittenToTheSidecarAtMostHourly) {
    Write("Temp/u_4.meta", R"({"fileVersion":1,"fileExtension":"","fileSize":1,"lastUseTime":"2026-03-01T12:00:00"})");
    Write("Temp/u_4", "u");
    // Thirty minutes after the stored 12:00 only the index moves, to 12:30; the use at 14:00 is
    // past the hour and reaches the sidecar. A process that ends in between loses the later time.
    cache->MarkUsed("Temp/u_4", At(1, 12).AddMinutes(30));
    EXPECT_NE(Read("Temp/u_4.meta").find("2026-03-01T12:00:00"), std::string::npos);
    EXPECT_EQ(*cache->LastUse("Temp/u_4"), At(1, 12).AddMinutes(30)) << "the index knows the latest use";
    cache->MarkUsed("Temp/u_4", At(1, 14));
    EXPECT_NE(Read("Temp/u_4.meta").find("2026-03-01T14:00:00"), std::string::npos);
}

TEST_F(AssetsCacheTest, LeftoversOfAKillAreRemovedAndEntriesListedBySidecar) {
    Write("Temp/a_1.download", "partial");
    Write("Temp/b_2.meta.tmp-77-0", "{");
    Write("Temp/c_3.meta", R"({"fileVersion":1,"fileExtension":""})");
    Write("Temp/c_3", "c");
    Write("Temp/d_4.meta", "broken");
    // d_4.meta is not among the removed files, yet it is not listed as an entry either, because
    // its text does not parse. c_3 has an empty extension, so its data file bears the bare entry
    // name.
    EXPECT_EQ(cache->RemoveLeftovers("Temp"), (std::vector<std::string>{"Temp/a_1.download", "Temp/b_2.meta.tmp-77-0"}));
    EXPECT_EQ(cache->ListEntries("Temp"), std::vector<std::string>{"Temp/c_3"});
    EXPECT_TRUE(fs::exists(root / "Temp/c_3"));
}

TEST_F(AssetsCacheTest, DeletingAnEntryRemovesItsFilesAndEmptyFoldersButNotTheRoot) {
    Write("AssetBundles/level/hd.meta", R"({"fileVersion":1,"fileExtension":".png"})");
    Write("AssetBundles/level/hd.png", "p");
    // Once the sidecar and picture are gone, level is empty, and after it AssetBundles, so both
    // folders go too.
    cache->DeleteEntry("AssetBundles/level/hd", true);
    EXPECT_FALSE(fs::exists(root / "AssetBundles"));
    EXPECT_TRUE(fs::exists(root));
}

// ---- textures ------------------------------------------------------------------------------

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(TextureDecoding, PngAndJpegDecodeToRgba) {
    auto png = TextureDecoder::Decode(Bytes(Testing::MakePng(3, 2)));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->height, 2);
    // Row 1, column 2 of an image 3 pixels wide is pixel 5, at byte 20 of 24. The expected red 2
    // and green 1 equal its column and row, so swapped axes would show up.
    const std::uint8_t* last = &png->pixels[(1 * 3 + 2) * 4];
    EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}), (std::vector<int>{2, 1, 7, 255}));

    auto jpeg = TextureDecoder::Decode(Bytes(Testing::MakeJpeg(8, 4)));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 8);
    EXPECT_EQ(jpeg->height, 4);
    EXPECT_EQ(jpeg->pixels.size(), 8u * 4 * 4);
}

TEST(TextureDecoding, AnythingElseOrACutFileDoesNotDecode) {
    const std::string png = Testing::MakePng(16, 16);
    const std::string jpeg = Testing::MakeJpeg(16, 16);
    // The last input is just the 8-byte PNG signature: recognising the format is not enough to
    // count as decoded. A failure prints the size because the bytes may be binary.
    for (const std::string& bytes : {std::string(), std::string("GIF89a...."), png.substr(0, png.size() / 2),
                                     jpeg.substr(0, jpeg.size() / 2), std::string("\x89PNG\r\n\x1a\n", 8)})
        EXPECT_FALSE(TextureDecoder::Decode(Bytes(bytes))) << bytes.size();
}

}  // namespace
