/*
 * Takes a configuration document through its life: read from an asset, turned into typed nodes,
 * refreshed in place by updates, and overlaid with a stored patch. The fixture writes the document
 * and restarts the world, and the tests then load it through ConfigTools. A patch is spread over
 * two files in the persistent folder and two PlayerPrefs keys, which have to agree with the
 * document for the patch to count. A separate parameterised suite at the end checks how a sheet
 * name is turned into its identifier.
 */
#include <gtest/gtest.h>

#include "core_services/config/Config.h"
#include "core_services/config/ConfigTools.h"
#include "core_services/config/CoreConfigNodes.h"
#include "core_services/config/GoogleSheetsCache.h"
#include "core_services/utility/Application.h"
#include "core_services/utility/CryptographyUtility.h"
#include "core_services/utility/FileUtility.h"
#include "core_services/serialization/Json.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::Config::Config;
using Pelmark::Config::ConfigTools;
using Pelmark::Utility::FileUtility;
using Pelmark::Utility::TargetDirectory;

namespace CoreTests {
namespace {

constexpr const char* kDocument = R"({"testNode":{"speed":9,"title":"from file","steps":[1,2]},"diagnostics":{"throwExceptions":false}})";

class ConfigTest : public ::testing::Test {
protected:
    // The asset is written before the restart so that the restarted world begins with it, and the
    // cached runtime values are refreshed last because they were taken before the restart.
    void Start(const std::string& document) {
        world_.WriteAsset("Resources/Core/config.json", document);
        world_.Restart();
        Pelmark::Platform::Application::CacheRuntimeValues();
    }
    // Lays down by hand the state an applied patch leaves: both files, the digest of the document
    // it was made for, and the MD5 of the patch as its id. The hash argument decides whether the
    // patch belongs to the current document.
    void StorePatch(const std::string& patch, const std::string& hash) {
        FileUtility::WriteTextFile(ConfigTools::kLastPatchFile, patch, TargetDirectory::PersistentDataPath);
        FileUtility::WriteTextFile(ConfigTools::kLastCounterPatchFile, "{}", TargetDirectory::PersistentDataPath);
        Engine::PlayerPrefs::SetString(ConfigTools::kPatchedConfigHashKey, hash);
        Engine::PlayerPrefs::SetString(ConfigTools::kLastPatchIdKey, Pelmark::Utility::CryptographyUtility::MD5(patch));
    }
    bool PatchFilesExist() const {
        // True when either file is left, so a false result means that both are gone.
        return FileUtility::FileExists(ConfigTools::kLastPatchFile, TargetDirectory::PersistentDataPath) ||
               FileUtility::FileExists(ConfigTools::kLastCounterPatchFile, TargetDirectory::PersistentDataPath);
    }
    Engine::TestWorld world_;
};

TEST_F(ConfigTest, TypedNodesAreBuiltOnceAndShared) {
    Start(kDocument);
    auto config = ConfigTools::LoadConfig();
    auto node = config->GetDeserializedPropertyTree<TestNode>("testNode");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->speed, 9);
    EXPECT_EQ(node->title, "from file");
    EXPECT_EQ(node->steps, (std::vector<int>{1, 2}));
    // Compares pointers: a second request for the same key and type returns the same instance.
    EXPECT_EQ(config->GetDeserializedPropertyTree<TestNode>("testNode"), node);

    // Asking for the same key as another type logs an error but still returns a usable node,
    // filled from the same data.
    auto other = config->GetDeserializedPropertyTree<OtherNode>("testNode");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->speed, 9);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "is incompatible with instance cache"));

    const void* first = node.get();
    node.reset();
    other.reset();
    auto rebuilt = config->GetDeserializedPropertyTree<TestNode>("testNode");  // nobody held it: built again
    EXPECT_EQ(rebuilt->speed, 9);
    (void)first;
}

TEST_F(ConfigTest, MissingKeysGiveDefaults) {
    Start(kDocument);
    auto facade = ConfigTools::LoadConfig()->GetDeserializedPropertyTree<Pelmark::Config::ServicesFacadeConfigNode>(
        "servicesFacade");
    ASSERT_NE(facade, nullptr);
    EXPECT_FALSE(facade->initializeCoreAutomatically);
    EXPECT_TRUE(world_.log().Contains("Could not find property tree data under servicesFacade. Defaulting values!"));
}

TEST_F(ConfigTest, ACorruptDocumentIsOneLineWithItsFileAndPositionAndStopsTheLoad) {
    // The colon after "title" is missing. Counting from 0, the 5 stands at position 31, which is
    // the position the message must name.
    Start(R"({"testNode":{"speed":9,"title" 5}})");
    std::string failure;
    try {
        ConfigTools::LoadConfig();
    } catch (const Pelmark::Serialization::Json::InvalidJsonFormatException& e) {
        failure = e.what();
    }
    EXPECT_NE(failure.find("Corrupted config file. Check config.json."), std::string::npos) << failure;
    EXPECT_NE(failure.find("Resources/Core/config.json: JSON error at '31'"), std::string::npos) << failure;
    EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;
    // Asked again (the logger's loader, then the facade), the failure comes back without a second line.
    EXPECT_THROW(ConfigTools::LoadConfig(), Pelmark::Serialization::Json::InvalidJsonFormatException);
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, failure));
}

TEST_F(ConfigTest, AMissingDocumentGivesAnEmptyConfiguration) {
    // Restarts without writing a document, which is why this test does not use Start.
    world_.Restart();
    auto config = ConfigTools::LoadConfig();
    EXPECT_TRUE(config->Empty());
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Warning, "Local config not found (looked for "));
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Warning, "Resources/Core/config.json)"));
    ConfigTools::LoadConfig(true);
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 1u);
}

TEST_F(ConfigTest, AByteOrderMarkOrATrailingCommaReadsAsTheDocumentWithout) {
    // The first document has the three bytes of a UTF-8 byte order mark in front. The second has a
    // trailing comma in the list, in the inner object and in the outer one.
    const std::string documents[] = {
        "\xEF\xBB\xBF" + std::string(kDocument),
        R"({"testNode":{"speed":9,"title":"from file","steps":[1,2,],},"diagnostics":{"throwExceptions":false},})",
    };
    for (const auto& document : documents) {
        Start(document);
        auto node = ConfigTools::LoadConfig(true)->GetDeserializedPropertyTree<TestNode>("testNode");
        EXPECT_EQ(node->speed, 9) << document;
        EXPECT_EQ(node->steps, (std::vector<int>{1, 2})) << document;
        EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u) << document;
    }
}

TEST_F(ConfigTest, UpdatesRefreshLiveNodesInPlace) {
    Start(kDocument);
    auto config = ConfigTools::LoadConfig();
    auto node = config->GetDeserializedPropertyTree<TestNode>("testNode");
    int told = 0;
    node->UpdatedExternally.Add([&] { ++told; });
    // An object with numeric keys addresses list elements by index: from [1,2], key 1 replaces the
    // 2 with 7 and key 2 appends 8. Members the update does not name, such as title and inner.x,
    // keep their values.
    config->Update(*Pelmark::Serialization::Json::Json::GetPropertyTreeFromJson(
        R"({"testNode":{"speed":11,"steps":{"1":7,"2":8},"inner":{"label":"L"}}})"));
    EXPECT_EQ(node->speed, 11);
    EXPECT_EQ(node->title, "from file");
    EXPECT_EQ(node->steps, (std::vector<int>{1, 7, 8}));
    EXPECT_EQ(node->inner.label, "L");
    EXPECT_EQ(node->inner.x, 1);
    // One notification for the update as a whole, not one for each changed member.
    EXPECT_EQ(told, 1);
}

TEST_F(ConfigTest, FixedArraysReadByIndexAndRefuseToGrowOnRefresh) {
    Start(R"({"gridNode":{"row":[1,2,3],"cells":[[1,2],[3,4]],"plain":7}})");
    auto config = ConfigTools::LoadConfig();
    auto node = config->GetDeserializedPropertyTree<GridNode>("gridNode");
    EXPECT_EQ(node->row, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(node->cells[1][0], 3) << "two dimensions, the outer one first";
    EXPECT_EQ(Pelmark::Serialization::Json::Json::SerializeToString(node->cells), "[[1,2],[3,4]]");

    config->Update(*Pelmark::Serialization::Json::Json::GetPropertyTreeFromJson(R"({"gridNode":{"row":{"1":9}}})"));
    EXPECT_EQ(node->row, (std::array<int, 3>{1, 9, 3}));

    // Four values for an array of three are refused as a whole; even the first three are not
    // copied, so the 9 set by index above survives.
    config->Update(*Pelmark::Serialization::Json::Json::GetPropertyTreeFromJson(R"({"gridNode":{"row":[5,6,7,8]}})"));
    EXPECT_EQ(node->row, (std::array<int, 3>{1, 9, 3})) << "an array cannot grow: left as it was";
    EXPECT_TRUE(world_.log().Contains(
        "Dynamic expansion of arrays is not supported through reflection. Array will not be updated!"));

    // A list aimed at a plain number is refused as well, and the number stays.
    config->Update(*Pelmark::Serialization::Json::Json::GetPropertyTreeFromJson(R"({"gridNode":{"plain":[1,2]}})"));
    EXPECT_EQ(node->plain, 7);
    EXPECT_TRUE(world_.log().Contains("Can't parse target sequential object to IList!"));
}

TEST_F(ConfigTest, AStoredPatchForThisDocumentIsApplied) {
    Start(kDocument);
    StorePatch(R"({"testNode":{"speed":20}})", ConfigTools::ConfigDigest());
    // Guards the test itself: an empty digest would say nothing about whether the patch was
    // matched to the document.
    ASSERT_FALSE(ConfigTools::ConfigDigest().empty());
    auto node = ConfigTools::LoadConfig(true)->GetDeserializedPropertyTree<TestNode>("testNode");
    EXPECT_EQ(node->speed, 20);
    EXPECT_EQ(node->title, "from file");
    EXPECT_TRUE(PatchFilesExist());
}

TEST_F(ConfigTest, StaleOrCorruptPatchesAreDiscarded) {
    const std::pair<std::string, bool> cases[] = {
        {R"({"testNode":{"speed":20}})", false},  // made for another document
        {R"({"testNode":{"speed":)", true},       // corrupt, for this document
    };
    for (const auto& [patch, sameDocument] : cases) {
        Start(kDocument);
        // The first case gets a digest that is not this document's, so a well-formed patch is
        // rejected as stale. The second has the right digest and fails on its own broken JSON.
        StorePatch(patch, sameDocument ? ConfigTools::ConfigDigest() : "0123456789abcdef0123456789abcdef");
        auto node = ConfigTools::LoadConfig(true)->GetDeserializedPropertyTree<TestNode>("testNode");
        EXPECT_EQ(node->speed, 9) << patch;
        EXPECT_FALSE(PatchFilesExist()) << patch;
        // The fallback "?" would come back if the key were missing, so the empty string shows that
        // the key is kept and blanked.
        EXPECT_EQ(Engine::PlayerPrefs::GetString(ConfigTools::kPatchedConfigHashKey, "?"), "") << patch;
        EXPECT_EQ(Engine::PlayerPrefs::GetString(ConfigTools::kLastPatchIdKey, "?"), "") << patch;
    }
}

TEST_F(ConfigTest, AppliedPatchesCarryACounterPatchAndSurviveARestart) {
    Start(kDocument);
    ConfigTools::ApplyPatch(R"({"testNode":{"speed":30,"extra":"e"}})");
    auto counter = FileUtility::ReadTextFile(ConfigTools::kLastCounterPatchFile, TargetDirectory::PersistentDataPath);
    ASSERT_TRUE(counter);
    // The counter patch holds what is needed to undo the patch: speed goes back to 9, and null
    // marks "extra" as a member the document did not have.
    EXPECT_EQ(*counter, R"({"testNode":{"speed":9,"extra":null}})");
    // Cleared so that the message expected below can come only from the second ApplyPatch.
    world_.log().Clear();
    ConfigTools::ApplyPatch(R"({"testNode":{"speed":30,"extra":"e"}})");
    EXPECT_TRUE(world_.log().Contains("New patch is identical to currently applied one"));

    world_.Restart();
    Pelmark::Platform::Application::CacheRuntimeValues();
    // The document still says 9, so 30 can come only from the patch stored before the restart.
    EXPECT_EQ(ConfigTools::LoadConfig()->GetDeserializedPropertyTree<TestNode>("testNode")->speed, 30);
}

TEST_F(ConfigTest, TheShippedConfigurationMatchesTheBuildsDigestAndReadsCleanly) {
    // A second world with the project's own assets, so the checks below read the shipped
    // configuration and not a document written by the fixture.
    Engine::TestWorld project(Engine::TestWorld::Assets::Project);
    auto text = ConfigTools::LoadConfigText();
    ASSERT_TRUE(text);
    EXPECT_TRUE(ConfigTools::IsConfigFileUnchanged());
    auto config = ConfigTools::LoadConfigFromText(text);
    for (const char* key : {"servicesFacade", "diagnostics", "logger", "CoreAssets", "localization", "inputConfig",
                            "activityConfig", "PluginsRemoteHandlerConfig", "consent", "core.default_pp_screen",
                            "CrossPromo", "CrossPromo.Ostrel"})
        EXPECT_TRUE(config->ContainsPropertyTreeKey(key)) << key;
    auto facade = config->GetDeserializedPropertyTree<Pelmark::Config::ServicesFacadeConfigNode>("servicesFacade");
    EXPECT_EQ(facade->servicesConfig.componentHostServiceType, "Pelmark.Platform.ComponentHostService");
    EXPECT_FALSE(config->GetDeserializedPropertyTree<Pelmark::Config::DiagnosticsConfig>("diagnostics")->throwExceptions);
    EXPECT_EQ(project.log().Count(Engine::LogType::Error), 0u);
}

}  // namespace
struct SheetCase {
    const char* title;
    const char* json;
    // Empty when no identifier can be found; the cases expect that result and not an error.
    const char* expected;
};

class PreferredSheet : public ::testing::TestWithParam<SheetCase> {
protected:
    Engine::TestWorld world_;
};

// Names and identifiers are parallel lists: the index of the first equal name picks the
// identifier. In the first case "levels" is found at index 1, which gives "g1" and not "g2".
TEST_P(PreferredSheet, IsTheIdentifierAtTheFirstMatchingName) {
    auto cache = Pelmark::Serialization::Json::Json::DeserializeFromString<Pelmark::Google::Sheets::GoogleSheetsCache>(
        GetParam().json);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->PreferredSheetGuid(), GetParam().expected);
}

// In NameBeyondTheIdentifiers the name is found at index 1 but there is a single identifier, so
// the index has to be checked against the second list as well. The last two cases leave out one
// list entirely.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreferredSheet,
    testing::Values(
        SheetCase{"FirstOfTwoEqualNames",
                  R"({"sheetNames":["main","levels","levels"],"sheetGuids":["g0","g1","g2"],"preferredSheetName":"levels"})",
                  "g1"},
        SheetCase{"NoSuchName", R"({"sheetNames":["main"],"sheetGuids":["g0"],"preferredSheetName":"levels"})", ""},
        SheetCase{"NameBeyondTheIdentifiers",
                  R"({"sheetNames":["main","levels"],"sheetGuids":["g0"],"preferredSheetName":"levels"})", ""},
        SheetCase{"NamesMissing", R"({"sheetGuids":["g0"],"preferredSheetName":"main"})", ""},
        SheetCase{"IdentifiersMissing", R"({"sheetNames":["main"],"preferredSheetName":"main"})", ""}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace CoreTests
