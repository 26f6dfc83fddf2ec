// How the preference store copes with bad files, failing commits and being killed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>

#include "engine/core/Debug.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;
using PrefsTest::Db;
using PrefsTest::ReadBytes;
using PrefsTest::TempDir;
using PrefsTest::WriteBytes;

// Each test gets its own temporary folder. A reopen is modelled by destroying one store and
// calling Open again, which builds a new store on the same path.
class PreferenceStoreRecoveryTest : public ::testing::Test {
protected:
    std::unique_ptr<PreferenceStore> Open() { return std::make_unique<PreferenceStore>(file_); }

    // The bytes of a database file built by `sql` (closed, so the file stands alone).
    std::string DatabaseBytes(const std::string& sql) {
        const fs::path scratch = dir_ / "scratch.db";
        {
            Db db(scratch);
            EXPECT_EQ(db.Exec(sql), SQLITE_OK) << sql;
        }
        std::string bytes = ReadBytes(scratch);
        fs::remove(scratch);
        return bytes;
    }

    // The bytes of a real store file holding enough entries to span many pages.
    std::string RealStoreBytes() {
        const fs::path scratch = dir_ / "real.db";
        {
            // Nothing is saved explicitly here: the destructor commits the pending entries and
            // closes the file at the end of this block, so the read has to come after it. The
            // values alone are 500 * 100 = 50000 bytes, more than twelve 4096-byte pages, which
            // gives the truncation and damage cases pages to lose.
            PreferenceStore store(scratch);
            for (int i = 0; i < 500; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        }
        std::string bytes = ReadBytes(scratch);
        fs::remove(scratch);
        return bytes;
    }

    // Must stay declared before file_, whose initializer uses it: members are initialized in
    // declaration order.
    TempDir dir_;
    fs::path file_ = dir_ / "player.db";
};

// --- Bad files ----------------------------------------------------------------

TEST_F(PreferenceStoreRecoveryTest, BadFileIsMovedAsideWithOneErrorAndTheStoreStartsEmpty) {
    // The bytes come from a function, so a case builds its content when the loop reaches it,
    // inside its SCOPED_TRACE, and a failure in a helper is reported under the case's name.
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
    };
    const Case cases[] = {
        {"random bytes",
         [] {
             // The fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 rng(1234);
             std::string s(8192, '\0');
             for (char& c : s) c = static_cast<char>(rng());
             return s;
         }},
        {"text file", [] { return std::string("level=3\ncoins=250\n"); }},
        {"empty file", [] { return std::string(); }},
        {"truncated store",
         [&] {
             std::string s = RealStoreBytes();
             return s.substr(0, s.size() / 2);
         }},
        {"store cut after the header page", [&] { return RealStoreBytes().substr(0, 4096); }},
        {"damaged pages",
         [&] {
             std::string s = RealStoreBytes();
             // The first page is left whole, so the file still starts like a database and the
             // damage shows only when later pages are read. Writes begin at 4096 + 100 = 4196,
             // then 8292 and so on, 64 bytes each, and the file keeps its length.
             for (size_t i = 4096 + 100; i < s.size(); i += 4096) s.replace(i, 64, 64, '\x5a');
             return s;
         }},
        {"entries table of another layout",
         [&] { return DatabaseBytes("CREATE TABLE entries(k, v); INSERT INTO entries VALUES ('level', 3)"); }},
        {"entries table with an extra column",
         [&] { return DatabaseBytes("CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value, extra)"); }},
        {"other tables only", [&] { return DatabaseBytes("CREATE TABLE scores(name TEXT, score INTEGER)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = c.bytes();
        // A folder per case keeps the numbering apart. In a shared folder the second case would
        // find .corrupt-1 taken, and the name expected below would be wrong.
        const fs::path file = dir_ / c.name / "player.db";
        fs::create_directories(file.parent_path());
        WriteBytes(file, original);
        const fs::path aside = file.string() + ".corrupt-1";
        {
            // Has to exist before the store, because the error is logged while the store is being
            // constructed.
            LogCapture cap;
            PreferenceStore store(file);
            EXPECT_EQ(cap.Count(LogType::Error), 1u);
            EXPECT_TRUE(cap.Contains(LogType::Error, file.string()));
            EXPECT_TRUE(cap.Contains(LogType::Error, aside.string()));
            EXPECT_TRUE(store.Keys().empty());
            EXPECT_TRUE(store.IsPersistent());
            // Committed by the destructor at the end of this block. The next open looks for this
            // key to tell that the replacement file was kept and read, not moved aside again.
            store.SetInt("fresh", 1);
        }
        // Compared inside EXPECT_TRUE, so a mismatch prints this message and not kilobytes of
        // binary data.
        EXPECT_TRUE(ReadBytes(aside) == original) << "the file kept aside differs from the bad file";
        {
            LogCapture cap;
            PreferenceStore store(file);
            EXPECT_EQ(cap.Count(LogType::Error), 0u);
            EXPECT_EQ(store.Keys(), std::vector<std::string>{"fresh"});
        }
    }
}

TEST_F(PreferenceStoreRecoveryTest, EachBadFileGetsItsOwnAsideName) {
    WriteBytes(file_, "first bad file");
    // The returned pointer is a temporary, so the store is opened, moves the bad file aside and is
    // closed again within this statement. The next write then replaces the healthy file it left
    // behind.
    Open();
    WriteBytes(file_, "second bad file");
    LogCapture cap;
    Open();
    // The number goes up because .corrupt-1 is taken. The two reads below check that the earlier
    // copy was not overwritten.
    EXPECT_TRUE(cap.Contains(LogType::Error, file_.string() + ".corrupt-2"));
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt-1"), "first bad file");
    EXPECT_EQ(ReadBytes(file_.string() + ".corrupt-2"), "second bad file");
}

TEST_F(PreferenceStoreRecoveryTest, WriteAheadLogOfABadFileGoesAsideWithIt) {
    // A store file damaged while its write-ahead log still holds entries. Left in
    // place, that log would be replayed into the fresh file.
    {
        Db db(file_);
        // The order matters. The checkpoint moves the table into the main file, and with automatic
        // checkpoints off the row inserted afterwards stays in the log. That leaves a log holding
        // an entry the main file lacks.
        ASSERT_EQ(db.Exec("PRAGMA journal_mode=WAL;"
                          "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
                          "PRAGMA wal_checkpoint;"
                          "PRAGMA wal_autocheckpoint=0;"
                          "INSERT INTO entries VALUES ('stale', 'int', 1)"),
                  SQLITE_OK);
        // Copied while the connection is open, since closing the last connection checkpoints the
        // log and deletes it.
        fs::copy_file(file_.string() + "-wal", dir_ / "saved-wal");
    }
    ASSERT_FALSE(fs::exists(file_.string() + "-wal"));
    fs::rename(dir_ / "saved-wal", file_.string() + "-wal");
    std::string bytes = ReadBytes(file_);
    // SQLite recognises its files by the first 16 bytes. The replacement text is also 16
    // characters long, so the rest of the file keeps its place and only the signature is wrong.
    bytes.replace(0, 16, "not a database!!");
    WriteBytes(file_, bytes);

    {
        LogCapture cap;
        auto store = Open();
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
        EXPECT_TRUE(store->Keys().empty());
    }
    EXPECT_TRUE(fs::exists(file_.string() + ".corrupt-1-wal"));
    // Opened a second time because a replay could also happen on the open after the recovery. The
    // first store is closed by now, so this one reads what is on disk.
    auto store = Open();
    EXPECT_FALSE(store->HasKey("stale"));
    EXPECT_TRUE(store->Keys().empty());
}

TEST_F(PreferenceStoreRecoveryTest, UnusableLocationFallsBackToMemoryWithOneError) {
    struct Case {
        const char* name;
        std::function<fs::path()> prepare;
    };
    const Case cases[] = {
        {"path is a folder",
         [&] {
             // The inner folder makes this one non-empty, so the check at the end of the test
             // would notice if the store had cleared the path to make room for its file.
             fs::create_directories(dir_ / "folder.db" / "inside");
             return dir_ / "folder.db";
         }},
        {"parent is a file",
         [&] {
             WriteBytes(dir_ / "blocker", "x");
             return dir_ / "blocker" / "player.db";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = c.prepare();
        LogCapture cap;
        PreferenceStore store(file);
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
        EXPECT_TRUE(cap.Contains(LogType::Error, file.string()));
        EXPECT_FALSE(store.IsPersistent());
        // The store still reports the path it was asked for, although it keeps its entries in
        // memory.
        EXPECT_EQ(store.File(), file);
        store.SetInt("still", 1);
        store.Save();
        EXPECT_EQ(store.GetInt("still"), 1);
        // Memory-only changes do not count as pending, so a caller waiting for the count to reach
        // zero is not held up by a store without a file.
        EXPECT_EQ(store.PendingCount(), 0u);
    }
    // Nothing was moved or removed.
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.db" / "inside"));
    EXPECT_EQ(ReadBytes(dir_ / "blocker"), "x");
}

TEST_F(PreferenceStoreRecoveryTest, FileLockedByAnotherProgramIsLeftAlone) {
    // A database in rollback-journal mode, held exclusively by another connection:
    // the store cannot read it, but it is not damaged and must not be moved.
    Db other(file_);
    // The transaction is left open on purpose: the exclusive lock lasts until the COMMIT further
    // down. In this journal mode it keeps out readers as well as writers.
    ASSERT_EQ(other.Exec("CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
                         "INSERT INTO entries VALUES ('level', 'int', 4);"
                         "BEGIN EXCLUSIVE"),
              SQLITE_OK);
    LogCapture cap;
    {
        PreferenceStore store(file_);
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
        EXPECT_TRUE(cap.Contains(LogType::Error, file_.string()));
        EXPECT_FALSE(store.IsPersistent());
    }
    // The store is already destroyed here while the lock is still held, so neither its constructor
    // nor its destructor may have renamed the file.
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
    other.Exec("COMMIT");
    EXPECT_EQ(Open()->GetInt("level"), 4);
}

// --- Failing commits ----------------------------------------------------------

TEST_F(PreferenceStoreRecoveryTest, FailedCommitKeepsChangesPendingUntilALaterCommitSucceeds) {
    // The change is made while commits fail. The check then runs twice: on the live store during
    // the failures, and on a reopened store after a commit has gone through.
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> change;
        std::function<void(const PreferenceStore&)> check;
    };
    const Case cases[] = {
        {"set",
         [](PreferenceStore& s) {
             s.SetInt("a", 10);
             s.SetString("new", "n");
         },
         [](const PreferenceStore& s) {
             EXPECT_EQ(s.GetInt("a"), 10);
             EXPECT_EQ(s.GetString("new"), "n");
             EXPECT_EQ(s.GetInt("b"), 2);
         }},
        {"delete key", [](PreferenceStore& s) { s.DeleteKey("a"); },
         [](const PreferenceStore& s) { EXPECT_EQ(s.Keys(), std::vector<std::string>{"b"}); }},
        {"delete all then set",
         [](PreferenceStore& s) {
             // The pending state has to remember the clearing as well as the new entry. If only
             // "c" were written later, "a" and "b" would come back on reopening.
             s.DeleteAll();
             s.SetFloat("c", 3.5f);
         },
         [](const PreferenceStore& s) {
             EXPECT_EQ(s.Keys(), std::vector<std::string>{"c"});
             EXPECT_EQ(s.GetFloat("c"), 3.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file. The connections of the previous round were closed at
        // the end of its loop body, so no log of theirs is left to be applied to the new file.
        fs::remove(file_);
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->Save();

        // The store's file is in write-ahead mode, where an exclusive transaction blocks other
        // writers but not readers. That is why a third connection can still query the table below
        // while commits fail.
        Db lock(file_);
        ASSERT_EQ(lock.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        LogCapture cap;
        c.change(*store);
        const size_t pending = store->PendingCount();
        ASSERT_GT(pending, 0u);
        for (int frame = 0; frame < 20; ++frame) store->CommitFrame();
        store->Save();
        // Only a lower bound, so the test does not fix how many of the 20 frames really attempt a
        // commit.
        EXPECT_GE(store->Statistics().failedCommits, 2u);
        EXPECT_EQ(store->PendingCount(), pending);
        c.check(*store);  // nothing lost in memory
        // One error for the whole run of failures, naming the file.
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
        EXPECT_TRUE(cap.Contains(LogType::Error, file_.string()));
        // The file still holds exactly the saved entries in all three cases, so a failed commit
        // has left no partial change, such as a clearing without the write that follows it.
        EXPECT_EQ(Db(file_).Text("SELECT group_concat(key) FROM (SELECT key FROM entries ORDER BY key)"), "a,b");

        ASSERT_EQ(lock.Exec("ROLLBACK"), SQLITE_OK);
        store->Save();
        EXPECT_EQ(store->PendingCount(), 0u);
        // Closed before the check, so that the values come from the file. Nothing is pending any
        // more, so the destructor has no changes left to rescue.
        store.reset();
        c.check(*Open());
    }
}

TEST_F(PreferenceStoreRecoveryTest, FrameCommitsRetryByThemselvesOnceTheLockIsGone) {
    auto store = Open();
    Db lock(file_);
    ASSERT_EQ(lock.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    store->SetInt("level", 5);
    for (int frame = 0; frame < 300; ++frame) store->CommitFrame();
    ASSERT_EQ(store->PendingCount(), 1u);
    ASSERT_EQ(lock.Exec("ROLLBACK"), SQLITE_OK);

    // The frame limit turns a store that stops retrying into a failed expectation instead of an
    // endless loop.
    int frames = 0;
    while (store->PendingCount() > 0 && frames < 1000) {
        store->CommitFrame();
        ++frames;
    }
    EXPECT_EQ(store->PendingCount(), 0u);
    // Read through the other connection, which sees the entry only if it was really committed.
    auto row = lock.Entry("level");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->integer, 5);
}

// --- Being killed -------------------------------------------------------------

// The child's work: commit some frames, make more changes, report and wait to be
// killed. Plain exit codes only; no gtest in the child.
[[noreturn]] void RunChild(const fs::path& file, int readyFd) {
    PreferenceStore store(file);
    // Failures leave through _exit, which runs no destructors or exit handlers, so the test
    // framework state copied by fork is not touched. The codes 3, 4 and 5 show up in the parent's
    // assertion message.
    if (!store.IsPersistent()) _exit(3);
    store.SetInt("level", 7);
    store.SetFloat("volume", 0.3f);
    store.SetString("name", "Flarn");
    store.SetInt("tutorial", 1);
    store.CommitFrame();
    store.SetInt("level", 8);
    store.DeleteKey("tutorial");
    store.CommitFrame();
    // Checked before reporting, so the parent gets its marker only if both frames were committed.
    // A failed commit ends as exit code 4 and not as a puzzling value after reopening.
    if (store.PendingCount() != 0) _exit(4);
    // Never committed.
    store.SetInt("level", 9);
    store.SetString("late", "lost");
    const char ready = 'R';
    if (write(readyFd, &ready, 1) != 1) _exit(5);
    // Keeps the store alive, because leaving the function would run its destructor and commit the
    // two late changes. The loop is needed since pause returns after a handled signal.
    for (;;) pause();
}

TEST_F(PreferenceStoreRecoveryTest, CommittedFramesSurviveAKillAndLaterChangesDoNot) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // Forked before this test opens a store: an SQLite connection must not be carried across a
    // fork.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(pipeFds[0]);
        RunChild(file_, pipeFds[1]);
    }
    // The parent has to give up its copy of the write end. Otherwise the read below would wait
    // forever for a child that died early, as end of file comes only once all write ends are
    // closed.
    close(pipeFds[1]);
    char marker = 0;
    const ssize_t got = read(pipeFds[0], &marker, 1);  // 0 if the child died early
    close(pipeFds[0]);
    // Done before any assertion about the marker, so a failing test does not leave a paused child
    // behind. If the child has already exited, its process id stays reserved until waitpid, so the
    // signal cannot hit another process.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Asserted only after waitpid, when the exit status is known and can explain a missing marker.
    ASSERT_EQ(got, 1) << "child exited early with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Killed, not closed: the commits are still only in the write-ahead log.
    EXPECT_TRUE(fs::exists(file_.string() + "-wal"));

    LogCapture cap;
    auto store = Open();
    EXPECT_EQ(cap.Count(LogType::Error), 0u);
    // 7 would mean the second frame was lost, and 9 that an uncommitted change reached the file.
    EXPECT_EQ(store->GetInt("level"), 8);
    EXPECT_EQ(store->GetFloat("volume"), 0.3f);
    EXPECT_EQ(store->GetString("name"), "Flarn");
    EXPECT_FALSE(store->HasKey("tutorial"));
    EXPECT_FALSE(store->HasKey("late"));
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"level", "name", "volume"}));
}

}  // namespace
}  // namespace Engine
