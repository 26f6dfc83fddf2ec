/*
 * Checks the preference store's typed entries, deletes, commits and file format. The tests write
 * through one store, let CommitFrame, Save or the destructor bring pending changes to the file,
 * and read them back through a new store on the same path. Where the stored form matters, or a
 * lock has to be held, a separate SQLite connection works on the same file. Commit behaviour is
 * judged by the pending count and by the difference between two snapshots of the statistics.
 */
#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/core/Debug.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace Engine {
namespace {

using PrefsTest::Db;
using PrefsTest::TempDir;

class PreferenceStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<PreferenceStore> Open() { return std::make_unique<PreferenceStore>(file_); }

    TempDir dir_;
    // The "prefs" folder does not exist when a test starts, so opening a store here also requires
    // it to create the parent folder.
    std::filesystem::path file_ = dir_ / "prefs" / "player.db";
};

// Gives the exact bit pattern, because == is too loose for a round trip: 0.0f == -0.0f holds,
// while their bits are 0x00000000 and 0x80000000.
uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// --- Typed entries ------------------------------------------------------------

enum class Kind { Int, Float, String };

// One typed write. Only the value field that matches the kind is used, and the earlier ones are
// filled with 0 to reach it, as in {"volume", Kind::Float, 0, 0.75f}.
struct Write {
    const char* key;
    Kind kind;
    int i = 0;
    float f = 0;
    const char* s = "";
};

void Apply(PreferenceStore& store, const Write& w) {
    switch (w.kind) {
        case Kind::Int: store.SetInt(w.key, w.i); break;
        case Kind::Float: store.SetFloat(w.key, w.f); break;
        case Kind::String: store.SetString(w.key, w.s); break;
    }
}

TEST_F(PreferenceStoreTest, EachKindReadsBackOnlyAsItselfBeforeAndAfterReopen) {
    // The last write of a key decides its kind; reading another kind gives the default.
    const Write writes[] = {
        {"level", Kind::Int, 12},
        {"volume", Kind::Float, 0, 0.75f},
        {"name", Kind::String, 0, 0, "Flarn"},
        {"zero", Kind::Int, 0},
        {"empty", Kind::String, 0, 0, ""},
        {"was_string", Kind::String, 0, 0, "old"},
        {"was_string", Kind::Int, 3},
        {"was_int", Kind::Int, 9},
        {"was_int", Kind::Float, 0, 2.5f},
    };
    struct Expect {
        const char* key;
        Kind kind;
        int i = 0;
        float f = 0;
        const char* s = "";
    };
    const Expect expected[] = {
        {"level", Kind::Int, 12},           {"volume", Kind::Float, 0, 0.75f}, {"name", Kind::String, 0, 0, "Flarn"},
        {"zero", Kind::Int, 0},             {"empty", Kind::String, 0, 0, ""}, {"was_string", Kind::Int, 3},
        {"was_int", Kind::Float, 0, 2.5f},
    };
    // These defaults differ from all values in the table, so a default can't be mistaken for a
    // stored entry. That matters most for "zero" and "empty", whose values equal the built-in
    // defaults.
    constexpr int kDefInt = -77;
    constexpr float kDefFloat = -7.5f;
    const std::string kDefString = "default";

    // Runs on the live store and again after reopening, so memory and file must agree on both kind
    // and value.
    auto check = [&](const PreferenceStore& store, const char* when) {
        for (const Expect& e : expected) {
            SCOPED_TRACE(std::string(when) + ": " + e.key);
            EXPECT_TRUE(store.HasKey(e.key));
            // No conversion takes place between kinds: "level" holds the int 12, yet GetFloat
            // gives -7.5 and GetString gives "default".
            EXPECT_EQ(store.GetInt(e.key, kDefInt), e.kind == Kind::Int ? e.i : kDefInt);
            EXPECT_EQ(store.GetFloat(e.key, kDefFloat), e.kind == Kind::Float ? e.f : kDefFloat);
            EXPECT_EQ(store.GetString(e.key, kDefString), e.kind == Kind::String ? e.s : kDefString);
        }
        EXPECT_FALSE(store.HasKey("missing"));
        EXPECT_EQ(store.GetInt("missing", kDefInt), kDefInt);
        EXPECT_EQ(store.GetFloat("missing"), 0.0f);
        EXPECT_EQ(store.GetString("missing"), "");
        // Keys come back sorted, not in the order they were written.
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"empty", "level", "name", "volume", "was_int", "was_string",
                                                          "zero"}));
    };

    {
        auto store = Open();
        for (const Write& w : writes) Apply(*store, w);
        check(*store, "live");
        store->Save();
    }
    check(*Open(), "reopened");
}

TEST_F(PreferenceStoreTest, FloatsRoundTripBitForBitThroughReopen) {
    // Values that a detour through short decimal text or a flush of denormals would change.
    // 16777216 is 2^24, where neighbouring floats start to lie 2 apart, so 16777218 is the next
    // one up.
    const float values[] = {
        0.1f,
        1.0f / 3.0f,
        FLT_MAX,
        -FLT_MAX,
        FLT_MIN,
        std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(),
        1e-40f,
        -0.0f,
        0.0f,
        16777216.0f,
        16777218.0f,
        std::nextafter(16777216.0f, 0.0f),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        123456.789f,
    };
    {
        auto store = Open();
        for (size_t i = 0; i < std::size(values); ++i) store->SetFloat("f" + std::to_string(i), values[i]);
        // Kept out of the table because SQLite stores a NaN bound as a double as NULL, so its bits
        // can't be expected back. The end of the test asks only that it is still a NaN.
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    auto store = Open();
    Db db(file_);
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::string key = "f" + std::to_string(i);
        SCOPED_TRACE(key);
        // The default 99 is not among the values, so a missing entry can't pass for a stored one.
        EXPECT_EQ(Bits(store->GetFloat(key, 99.0f)), Bits(values[i]));
        // Stored as a REAL, even when the value is integral.
        auto row = db.Entry(key);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->kind, "float");
        EXPECT_EQ(row->type, SQLITE_FLOAT);
    }
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 1.0f)));
}

TEST_F(PreferenceStoreTest, IntsAndStringsRoundTripThroughReopen) {
    const int ints[] = {INT_MIN, INT_MAX, -1, 0, 1};
    // The explicit length 10 keeps the text behind the embedded nul, where a plain literal would
    // stop at "nul". The last string would break a statement that pasted values into its SQL.
    const std::string strings[] = {
        "",
        std::string("nul\0inside", 10),
        "\xF0\x9F\x90\xB8 fr\xC3\xB8g",
        std::string(100000, 'x'),
        "'); DROP TABLE entries; --",
    };
    {
        auto store = Open();
        for (size_t i = 0; i < std::size(ints); ++i) store->SetInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(strings); ++i) store->SetString("s" + std::to_string(i), strings[i]);
        store->SetString(std::string("key\0with nul", 12), "v");
    }
    auto store = Open();
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store->GetInt("i" + std::to_string(i), 42), ints[i]) << i;
    for (size_t i = 0; i < std::size(strings); ++i) EXPECT_EQ(store->GetString("s" + std::to_string(i), "?"), strings[i]) << i;
    EXPECT_EQ(store->GetString(std::string("key\0with nul", 12)), "v");
    // A key cut at its nul would have been stored as "key".
    EXPECT_FALSE(store->HasKey("key"));
}

// --- Deleting -----------------------------------------------------------------

TEST_F(PreferenceStoreTest, DeleteKeyAndDeleteAllLastThroughReopen) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetString("c", "three");
        // Puts "b" into the file, so that deleting it below has to remove a stored row. "d", in
        // contrast, is set and deleted without reaching the file.
        store->Save();
        store->DeleteKey("b");
        store->SetInt("d", 4);
        store->DeleteKey("d");  // set and deleted before any commit
        EXPECT_FALSE(store->HasKey("b"));
    }
    {
        auto store = Open();
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"a", "c"}));
        store->DeleteAll();
        EXPECT_TRUE(store->Keys().empty());
        store->SetInt("after", 5);  // a write after DeleteAll survives it
    }
    {
        auto store = Open();
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"after"}));
        EXPECT_EQ(store->GetInt("after"), 5);
        store->DeleteAll();
    }
    EXPECT_TRUE(Open()->Keys().empty());
    // Counted in the table itself, since an empty key list alone would not prove that the rows are
    // gone.
    EXPECT_EQ(Db(file_).Text("SELECT count(*) FROM entries"), "0");
}

// --- Committing ---------------------------------------------------------------

TEST_F(PreferenceStoreTest, ManyWritesToFewKeysInAFrameBecomeOneTransactionOfTheLastValues) {
    auto store = Open();
    for (int i = 0; i < 1000; ++i) {
        // Ten keys and three kinds have no common factor, so each key keeps changing its kind: k0
        // is written as an int at i = 0, a float at 10 and a string at 20.
        const std::string key = "k" + std::to_string(i % 10);
        switch (i % 3) {
            case 0: store->SetInt(key, i); break;
            case 1: store->SetFloat(key, static_cast<float>(i) + 0.5f); break;
            case 2: store->SetString(key, "v" + std::to_string(i)); break;
        }
    }
    // Pending changes are counted per key, not per call: 1000 writes leave 10.
    EXPECT_EQ(store->PendingCount(), 10u);
    // Compared as a difference, so whatever opening the store may have counted drops out.
    const auto before = store->Statistics();
    store->CommitFrame();
    EXPECT_EQ(store->PendingCount(), 0u);
    EXPECT_EQ(store->Statistics().commits - before.commits, 1u);
    EXPECT_EQ(store->Statistics().rowWrites - before.rowWrites, 10u);

    // The last write of key k<n> was i = 990 + n.
    Db db(file_);
    for (int n = 0; n < 10; ++n) {
        // k0 ends with i = 990, and 990 % 3 = 0 makes it an int. k1 ends as the float 991.5 and k2
        // as the string "v992".
        const int i = 990 + n;
        auto row = db.Entry("k" + std::to_string(n));
        ASSERT_TRUE(row) << n;
        switch (i % 3) {
            case 0:
                EXPECT_EQ(row->kind, "int");
                EXPECT_EQ(row->integer, i);
                break;
            case 1:
                EXPECT_EQ(row->kind, "float");
                EXPECT_EQ(row->real, static_cast<float>(i) + 0.5f);
                break;
            case 2:
                EXPECT_EQ(row->kind, "string");
                EXPECT_EQ(row->text, "v" + std::to_string(i));
                break;
        }
    }
}

TEST_F(PreferenceStoreTest, IdleFramesDoNotTouchTheDatabase) {
    auto store = Open();
    store->SetInt("score", 10);
    store->SetFloat("zero", 0.0f);
    store->Save();
    const auto before = store->Statistics();

    // Rewriting the values entries already hold leaves nothing to commit.
    store->SetInt("score", 10);
    store->SetFloat("zero", 0.0f);
    EXPECT_EQ(store->PendingCount(), 0u);

    // With another connection holding the write lock, any attempt to commit
    // would fail and log; idle frames must not even try.
    Db other(file_);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    LogCapture cap;
    for (int frame = 0; frame < 5; ++frame) store->CommitFrame();
    store->Save();
    EXPECT_EQ(cap.Count(LogType::Error), 0u);
    EXPECT_EQ(store->Statistics().commits, before.commits);
    EXPECT_EQ(store->Statistics().failedCommits, 0u);
    // The lock must be gone before the store is destroyed, because the last write below is still
    // pending and is left to the destructor.
    other.Exec("ROLLBACK");

    // A float is compared bit for bit: -0.0f is a change from 0.0f.
    store->SetFloat("zero", -0.0f);
    EXPECT_EQ(store->PendingCount(), 1u);
}

TEST_F(PreferenceStoreTest, DestructorCommitsWhatIsPending) {
    {
        auto store = Open();
        store->SetInt("unsaved", 7);
        EXPECT_EQ(store->PendingCount(), 1u);
    }
    EXPECT_EQ(Open()->GetInt("unsaved"), 7);
}

// --- The file -----------------------------------------------------------------

TEST_F(PreferenceStoreTest, FileIsAPlainWalDatabaseWithOneTypedTable) {
    {
        auto store = Open();
        EXPECT_EQ(store->File(), file_);
        EXPECT_TRUE(store->IsPersistent());
        store->SetInt("coins", 250);
        store->SetFloat("music", 0.5f);
        store->SetString("hat", "crown");
        store->Save();

        // Readable from another connection while the game runs.
        Db db(file_);
        EXPECT_EQ(db.Text("PRAGMA journal_mode"), "wal");
        // A TEXT primary key brings an automatic index, which the schema lists with type 'index'.
        // The filter leaves it out.
        EXPECT_EQ(db.Text("SELECT group_concat(name) FROM sqlite_schema WHERE type='table'"), "entries");
        // SQLite keeps the statement as it was written, so even a change of spacing in the store's
        // CREATE TABLE would fail here.
        EXPECT_EQ(db.Text("SELECT sql FROM sqlite_schema WHERE name='entries'"),
                  "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)");

        auto coins = db.Entry("coins");
        ASSERT_TRUE(coins);
        EXPECT_EQ(coins->kind, "int");
        EXPECT_EQ(coins->type, SQLITE_INTEGER);
        EXPECT_EQ(coins->integer, 250);
        auto music = db.Entry("music");
        ASSERT_TRUE(music);
        EXPECT_EQ(music->kind, "float");
        EXPECT_EQ(music->type, SQLITE_FLOAT);
        EXPECT_EQ(music->real, 0.5);
        auto hat = db.Entry("hat");
        ASSERT_TRUE(hat);
        EXPECT_EQ(hat->kind, "string");
        EXPECT_EQ(hat->type, SQLITE_TEXT);
        EXPECT_EQ(hat->text, "crown");
    }
    // Closing checkpoints the log into the file: it stands alone.
    EXPECT_FALSE(std::filesystem::exists(file_.string() + "-wal"));
}

TEST_F(PreferenceStoreTest, HandEditedRowsThatDoNotFitTheirKindAreIgnoredNotFatal) {
    // SQLite creates a missing file but not a missing folder, so the folder has to be made before
    // Db opens the path.
    std::filesystem::create_directories(file_.parent_path());
    {
        Db db(file_);
        // The value column has no declared type, so SQLite keeps each value in the type it was
        // inserted with. Of the seven rows five are ignored: text in an int, 10000000000 above
        // INT_MAX, 1e300 above FLT_MAX, an unknown kind and a NULL string. The integer 3 in a
        // float row is accepted as 3.0f.
        ASSERT_EQ(db.Exec("CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
                          "INSERT INTO entries VALUES"
                          " ('good', 'int', 5), ('typed_int', 'float', 3),"
                          " ('text_int', 'int', 'abc'), ('huge_int', 'int', 10000000000),"
                          " ('huge_float', 'float', 1e300), ('unknown', 'bool', 1),"
                          " ('null_string', 'string', NULL)"),
                  SQLITE_OK);
    }
    LogCapture cap;
    {
        auto store = Open();
        EXPECT_EQ(cap.Count(LogType::Error), 0u);
        EXPECT_TRUE(cap.Contains(LogType::Warning, "ignored 5 entries"));
        EXPECT_EQ(store->Keys(), (std::vector<std::string>{"good", "typed_int"}));
        EXPECT_EQ(store->GetInt("good"), 5);
        EXPECT_EQ(store->GetFloat("typed_int"), 3.0f);
        // An ignored row is replaced by the next write of its key.
        store->SetString("text_int", "fixed");
    }
    EXPECT_EQ(Open()->GetString("text_int"), "fixed");
}

TEST(PreferenceStoreMemoryTest, EmptyPathKeepsEverythingInMemory) {
    LogCapture cap;
    // The braces matter: with parentheses in both places this line would declare a function
    // instead of a store.
    PreferenceStore store{std::filesystem::path{}};
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.File().empty());
    store.SetInt("a", 1);
    store.SetString("b", "two");
    store.DeleteKey("a");
    // Without a file there is nothing to commit, so changes do not become pending.
    EXPECT_EQ(store.PendingCount(), 0u);
    store.CommitFrame();
    store.Save();
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"b"});
    EXPECT_EQ(cap.Count(LogType::Error), 0u);
}

}  // namespace
}  // namespace Engine
