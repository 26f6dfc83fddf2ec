/*
 * Drives a file helper that takes a relative path plus a target folder, and checks what really
 * lands on disk. A fresh test world per test supplies the temporary folder and a log, and the
 * expected refusals are read back from that log. The writable folders go through a full write,
 * move and delete cycle, while the shipped assets must survive every attempt to change them. Other
 * tests cover paths that climb out of their folder, the background write and the pure string
 * helpers for paths and URLs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core_services/utility/Application.h"
#include "core_services/utility/FileUtility.h"
#include "engine/runtime/Application.h"
#include "engine/testing/TestWorld.h"

using Pelmark::Utility::FileUtility;
using Pelmark::Utility::TargetDirectory;
namespace fs = std::filesystem;

namespace CoreTests {
namespace {

class FileUtilityTest : public ::testing::Test {
protected:
    // The members are built before SetUp runs, so the paths are cached while the test world
    // already exists.
    void SetUp() override { Pelmark::Platform::Application::CacheRuntimeValues(); }
    fs::path Streaming() const { return Pelmark::Platform::Application::StreamingAssetsPath(); }
    Engine::TestWorld world_;
};

TEST_F(FileUtilityTest, WritesReadsMovesAndDeletesInsideTheirFolder) {
    for (TargetDirectory target : {TargetDirectory::PersistentDataPath, TargetDirectory::Cache}) {
        // Nothing has made a or a/b yet, so the write has to create the parent folders itself. C3
        // A9 is one e-acute in UTF-8, and the read must give both bytes back.
        ASSERT_TRUE(FileUtility::WriteTextFile("a/b/file.txt", "h\xC3\xA9llo", target));
        EXPECT_EQ(FileUtility::ReadTextFile("a/b/file.txt", target), "h\xC3\xA9llo");
        EXPECT_TRUE(FileUtility::WriteTextFile("a/b/other.txt", "occupied", target));
        // A refused move must leave both files alone: other.txt keeps its text, and file.txt must
        // still be there for the second move below.
        EXPECT_FALSE(FileUtility::MoveFile("a/b/file.txt", "a/b/other.txt", target));
        EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "Cannot move file to the occupied path."));
        EXPECT_EQ(FileUtility::ReadTextFile("a/b/other.txt", target), "occupied");
        EXPECT_TRUE(FileUtility::MoveFile("a/b/file.txt", "c/moved.txt", target));
        EXPECT_FALSE(FileUtility::FileExists("a/b/file.txt", target));
        EXPECT_TRUE(FileUtility::DeleteFile("c/moved.txt", target));
        EXPECT_EQ(FileUtility::ReadTextFile("c/moved.txt", target), std::nullopt);  // a missing file reads as none
        // The folder still holds b/other.txt, so the delete has to be recursive.
        EXPECT_TRUE(FileUtility::DeleteDirectory("a", target));
        EXPECT_FALSE(FileUtility::DirectoryExists("a", target));
    }
}

TEST_F(FileUtilityTest, StreamingAssetsAreReadOnly) {
    // The asset is planted with the standard library, because the helper under test refuses to
    // write in this folder.
    fs::create_directories(Streaming() / "Core");
    std::ofstream(Streaming() / "Core" / "shipped.json", std::ios::binary) << "{\"a\":1}";
    EXPECT_EQ(FileUtility::ReadTextFile("Core/shipped.json", TargetDirectory::StreamingAssets), "{\"a\":1}");
    world_.log().Clear();

    EXPECT_FALSE(FileUtility::WriteTextFile("Core/shipped.json", "changed", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::WriteTextFile("Core/new.json", "new", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::DeleteFile("Core/shipped.json", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::MoveFile("Core/shipped.json", "Core/moved.json", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::CreateDirectory("Made", TargetDirectory::StreamingAssets));
    EXPECT_FALSE(FileUtility::DeleteDirectory("Core", TargetDirectory::StreamingAssets));
    // Starts as true, so a false can come only from the callback. It is checked without any wait,
    // which means the refusal has to be reported before the async call returns.
    bool done = true;
    FileUtility::WriteTextFileAsync("Core/async.json", "x", TargetDirectory::StreamingAssets, [&](bool ok) { done = ok; });

    EXPECT_FALSE(done);
    EXPECT_EQ(FileUtility::ReadTextFile("Core/shipped.json", TargetDirectory::StreamingAssets), "{\"a\":1}");
    EXPECT_FALSE(fs::exists(Streaming() / "Core" / "new.json"));
    EXPECT_FALSE(fs::exists(Streaming() / "Made"));
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "You can't write to Streaming assets in runtime!"));
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "You can't modify Streaming Assets in runtime!"));
    // One error per refused call: two writes, a file delete, a move, a folder creation, a folder
    // delete and the async write make 7. The log was cleared after the first read, so nothing
    // earlier is counted.
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 7u);
}

TEST_F(FileUtilityTest, PathsThatLeaveTheirFolderAreRefused) {
    const fs::path outside = world_.tempDir() / "outside.txt";
    // Three ways out: a plain parent step, a parent step hidden behind a child (a cancels the
    // first "..", the second one leaves the folder) and an absolute path.
    for (const std::string& path : {std::string("../outside.txt"), std::string("a/../../outside.txt"), outside.string()}) {
        EXPECT_EQ(FileUtility::GetGlobalPathToFile(path, TargetDirectory::PersistentDataPath), "") << path;
        EXPECT_FALSE(FileUtility::WriteTextFile(path, "escaped", TargetDirectory::PersistentDataPath)) << path;
    }
    EXPECT_FALSE(fs::exists(outside));
    // Parent steps are fine as long as the result stays inside: a/../inside.txt comes down to
    // inside.txt.
    EXPECT_TRUE(FileUtility::WriteTextFile("a/../inside.txt", "fine", TargetDirectory::PersistentDataPath));
    EXPECT_EQ(FileUtility::GetGlobalPathToFile(outside.string(), TargetDirectory::Global), outside.string());
    EXPECT_THROW(FileUtility::GetGlobalPathToFile("x", static_cast<TargetDirectory>(9)), std::out_of_range);
}

TEST_F(FileUtilityTest, AsyncWritesReportAfterTheFileIsClosed) {
    // 0 means pending, 1 written and 2 failed. It is atomic because the callback may run on
    // another thread while this one polls.
    std::atomic<int> state{0};
    FileUtility::WriteTextFileAsync("async/out.txt", "payload", TargetDirectory::PersistentDataPath,
                                    [&](bool ok) { state = ok ? 1 : 2; });
    // Gives up after 2000 naps of 10 ms, about 20 seconds, and stops as soon as the callback has
    // reported.
    for (int i = 0; i < 2000 && state == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(state.load(), 1);
    EXPECT_EQ(FileUtility::ReadTextFile("async/out.txt", TargetDirectory::PersistentDataPath), "payload");
}

TEST(FileUtilityPaths, CombineFixAndPackageUrls) {
    // The slash at the end of the root is not doubled, and the empty part adds no separator.
    EXPECT_EQ(FileUtility::CombinePath("root/", "a", "", "b"), "root/a/b");
    EXPECT_EQ(FileUtility::FixPathFileProtocol("/data/x"), "file:///data/x");
    EXPECT_EQ(FileUtility::FixPathFileProtocol("http://host/x"), "http://host/x");
    // Only the package's own file name becomes base.apk; the folder before it and the entry after
    // the "!" stay.
    EXPECT_EQ(FileUtility::PackageBaseUrl("jar:file:///data/app/com.pel.flarnow_2.apk!/assets/a.json"),
              "jar:file:///data/app/base.apk!/assets/a.json");
}

TEST_F(FileUtilityTest, AndroidStreamingAssetsUsePackageUrls) {
    // The platform is switched for this single lookup and set back before the check, so a failed
    // expectation can't leave Android set.
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    const std::string url = FileUtility::GetGlobalPathToFile("Core/config.json", TargetDirectory::StreamingAssets);
    Engine::Application::SetPlatform(Engine::RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(url, "jar:file://" + Pelmark::Platform::Application::DataPath() + "!/assets/Core/config.json");
}

}  // namespace
}  // namespace CoreTests
