// A troubled disk never costs the player's progress: storage faults (a full
// disk, a read-only folder, a failing device, a lock) are told from a corrupt
// file, the file is never moved or replaced for them, the progress is kept and
// saving goes on being tried; and a kill at any frame loses at most that frame.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>

#include "engine/core/Debug.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/prefs/FaultyVfs.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using PrefsTest::Db;
using PrefsTest::FaultyVfs;
using PrefsTest::ReadBytes;
using PrefsTest::TempDir;

class PreferenceStoreFaultTest : public ::testing::Test {
protected:
    std::unique_ptr<PreferenceStore> Open() { return std::make_unique<PreferenceStore>(file_); }

    /// A player's store with some progress, closed.
    void SaveProgress() {
        PreferenceStore store(file_);
        store.SetInt("level", 5);
        store.SetString("name", "Flarn");
        store.SetFloat("volume", 0.25f);
    }

    /// Frame commits until nothing is pending (or a bound is reached).
    static void CommitUntilSaved(PreferenceStore& store) {
        for (int frame = 0; frame < 500 && store.PendingCount() > 0; ++frame) store.CommitFrame();
    }

    bool AnythingAside() const {
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path().filename().string().find(".corrupt") != std::string::npos) return true;
        return false;
    }

    TempDir dir_;
    fs::path file_ = dir_ / "prefs.sqlite";
    FaultyVfs vfs_;
};

TEST_F(PreferenceStoreFaultTest, AStorageFaultAtLaunchKeepsTheFileAndTheProgressAndSavesOnceItClears) {
    const FaultyVfs::Fault faults[] = {FaultyVfs::Fault::DiskFull, FaultyVfs::Fault::ReadOnlyFolder,
                                       FaultyVfs::Fault::Broken};
    for (auto fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        SaveProgress();
        const std::string before = ReadBytes(file_);

        vfs_.Set(fault);
        LogCapture cap;
        auto store = Open();
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
        EXPECT_TRUE(cap.Contains(LogType::Error, "cannot write to '" + file_.string() + "'"));
        EXPECT_TRUE(store->IsRetrying());
        EXPECT_FALSE(store->IsPersistent());
        if (fault != FaultyVfs::Fault::Broken) {  // a failing device gives nothing to read
            // Read as far as the disk allows: the progress is there in this session.
            EXPECT_EQ(store->GetInt("level"), 5);
            EXPECT_EQ(store->GetString("name"), "Flarn");
        }
        // A failing device lets nothing be read: the session knows no "volume" to delete.
        const bool readable = fault != FaultyVfs::Fault::Broken;
        store->SetInt("level", 6);
        store->DeleteKey("volume");
        for (int frame = 0; frame < 200; ++frame) store->CommitFrame();
        store->Save();
        EXPECT_EQ(store->PendingCount(), readable ? 2u : 1u);
        EXPECT_EQ(cap.Count(LogType::Error), 1u);  // said once, not per retry
        EXPECT_EQ(ReadBytes(file_), before);      // the player's file is left as it was
        EXPECT_FALSE(AnythingAside());

        vfs_.Set(FaultyVfs::Fault::None);
        CommitUntilSaved(*store);
        EXPECT_EQ(store->PendingCount(), 0u);
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_FALSE(store->IsRetrying());
        store.reset();

        auto again = Open();
        EXPECT_EQ(again->GetInt("level"), 6);         // this session's change
        EXPECT_EQ(again->GetString("name"), "Flarn");  // the file's own rows
        EXPECT_EQ(again->HasKey("volume"), !readable);
        EXPECT_EQ(Db(file_).Text("PRAGMA integrity_check"), "ok");
    }
}

TEST_F(PreferenceStoreFaultTest, AFirstLaunchInAReadOnlyFolderCreatesTheFileOnceItCan) {
    vfs_.Set(FaultyVfs::Fault::ReadOnlyFolder);
    LogCapture cap;
    auto store = Open();
    EXPECT_EQ(cap.Count(LogType::Error), 1u);
    EXPECT_TRUE(store->IsRetrying());
    store->SetInt("launches", 1);
    for (int frame = 0; frame < 100; ++frame) store->CommitFrame();
    EXPECT_FALSE(fs::exists(file_));

    vfs_.Set(FaultyVfs::Fault::None);
    CommitUntilSaved(*store);
    EXPECT_EQ(store->PendingCount(), 0u);
    store.reset();
    EXPECT_EQ(Open()->GetInt("launches"), 1);
}

TEST_F(PreferenceStoreFaultTest, AFullDiskDuringPlayKeepsTheChangesUntilTheyCanBeWritten) {
    auto store = Open();
    store->SetInt("coins", 10);
    store->CommitFrame();
    vfs_.Set(FaultyVfs::Fault::DiskFull);
    LogCapture cap;
    store->SetInt("coins", 20);
    for (int frame = 0; frame < 100; ++frame) store->CommitFrame();
    EXPECT_EQ(store->PendingCount(), 1u);
    EXPECT_EQ(store->GetInt("coins"), 20);
    EXPECT_EQ(cap.Count(LogType::Error), 1u);
    vfs_.Set(FaultyVfs::Fault::None);
    CommitUntilSaved(*store);
    store.reset();
    EXPECT_EQ(Open()->GetInt("coins"), 20);
    EXPECT_FALSE(AnythingAside());
}

TEST_F(PreferenceStoreFaultTest, ALockedFileIsReadAndWrittenOnceTheLockIsGone) {
    {
        Db other(file_);
        ASSERT_EQ(other.Exec("CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
                             "INSERT INTO entries VALUES ('level', 'int', 4);"),
                  SQLITE_OK);
    }
    Db other(file_);
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    LogCapture cap;
    auto store = Open();
    EXPECT_EQ(cap.Count(LogType::Error), 1u);
    EXPECT_TRUE(cap.Contains(LogType::Error, "in use by another program"));
    EXPECT_EQ(store->GetInt("level"), 4);
    store->SetInt("level", 5);
    for (int frame = 0; frame < 100; ++frame) store->CommitFrame();
    EXPECT_EQ(store->PendingCount(), 1u);
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    CommitUntilSaved(*store);
    EXPECT_EQ(store->PendingCount(), 0u);
    store.reset();
    EXPECT_EQ(Open()->GetInt("level"), 5);
    EXPECT_FALSE(AnythingAside());
}

TEST_F(PreferenceStoreFaultTest, AValueReadAsAnotherKindGivesTheDefaultAndIsLoggedOnceWithItsKey) {
    auto store = Open();
    store->SetString("count", "seven");
    store->SetInt("flag", 1);
    LogCapture cap;
    EXPECT_EQ(store->GetInt("count", 3), 3);
    EXPECT_EQ(store->GetInt("count", 3), 3);
    EXPECT_EQ(store->GetFloat("count", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("flag", "d"), "d");
    EXPECT_EQ(store->GetInt("missing", 2), 2);  // absent is no fault
    EXPECT_EQ(cap.Count(LogType::Warning), 2u);
    EXPECT_TRUE(cap.Contains(LogType::Warning, "'count' holds a string, not a int"));
    EXPECT_TRUE(cap.Contains(LogType::Warning, "'flag' holds a int, not a string"));
}

// --- Being killed at any frame ------------------------------------------------------

// The child plays frames: each frame sets a counter and a text that must agree,
// commits, and reports the frame as saved. It runs until it is killed.
[[noreturn]] void PlayFrames(const fs::path& file, int savedFd) {
    PreferenceStore store(file);
    if (!store.IsPersistent()) _exit(3);
    for (int frame = store.GetInt("frame", 0) + 1;; ++frame) {
        store.SetInt("frame", frame);
        store.SetString("text", "frame " + std::to_string(frame));
        store.SetFloat("half", frame / 2.0f);
        store.CommitFrame();
        if (store.PendingCount() != 0) _exit(4);
        if (write(savedFd, &frame, sizeof frame) != sizeof frame) _exit(5);
    }
}

TEST(PreferenceStoreKillTest, AKillAtAnyFrameLosesAtMostThatFrameAndLeavesAnIntactFile) {
    TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    std::mt19937 random(20261227);
    int lastSaved = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(fds[0]);
            PlayFrames(file, fds[1]);
        }
        close(fds[1]);
        // Let it play a random number of frames, then kill it wherever it is.
        const int frames = 1 + static_cast<int>(random() % 40);
        int saved = lastSaved;
        for (int i = 0; i < frames; ++i) {
            int frame = 0;
            if (read(fds[0], &frame, sizeof frame) != sizeof frame) break;
            saved = frame;
        }
        usleep(static_cast<useconds_t>(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Frames it reported after our last read are saved too.
        for (int frame = 0; read(fds[0], &frame, sizeof frame) == sizeof frame;) saved = frame;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);

        EXPECT_EQ(Db(file).Text("PRAGMA integrity_check"), "ok");
        LogCapture cap;
        PreferenceStore store(file);
        EXPECT_EQ(cap.Count(LogType::Error), 0u);
        EXPECT_TRUE(store.IsPersistent());
        const int frame = store.GetInt("frame");
        // Every reported frame is there; at most the one being played when killed is lost
        // (or it made it to the disk before the kill).
        EXPECT_GE(frame, saved);
        EXPECT_LE(frame, saved + 1);
        EXPECT_EQ(store.GetString("text"), "frame " + std::to_string(frame));
        EXPECT_EQ(store.GetFloat("half"), frame / 2.0f);
        lastSaved = frame;
    }
    EXPECT_GE(lastSaved, 12);
}

}  // namespace
}  // namespace Engine
