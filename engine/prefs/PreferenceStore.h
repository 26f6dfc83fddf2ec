#pragma once
// The key-value store of player progress and settings, kept in one SQLite file.
//
// Every entry lives in memory; reads never touch the disk. Writes are visible at
// once and recorded as pending; CommitFrame (end of every frame) and Save (pause,
// quit, or whenever the game wants) write the pending changes in one transaction.
// The file is a plain SQLite database in WAL mode with one table,
//     entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)
// where kind is 'int' (value INTEGER), 'float' (value REAL) or 'string' (value
// TEXT), so it can be inspected with the sqlite3 shell; a NaN float is stored as
// NULL (SQLite has no NaN). A committed change survives the process being killed
// (not a power cut).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

/// Threading: not thread-safe; every member is for the main thread only.
/// Lifetime: owns its SQLite connection from construction to destruction; not
/// copyable or movable. If it is bound to PlayerPrefs it unbinds itself when
/// destroyed.
class PreferenceStore {
public:
    /// Counters of the commits made so far (tools, tests, benchmarks).
    struct Stats {
        uint64_t commits = 0;        ///< transactions committed
        uint64_t failedCommits = 0;  ///< commit attempts that failed (changes kept pending)
        uint64_t rowWrites = 0;      ///< keys written or deleted by committed transactions
    };

    /// Opens or creates `databaseFile` (and its parent folder) and loads every entry.
    /// An empty path keeps the store in memory only. Never throws for bad data on disk.
    ///  - A file that SQLite says is not a database, or that fails its integrity
    ///    check or has another layout, is corrupt: it is logged (one error), renamed
    ///    to "<name>.corrupt-<n>" and replaced by a fresh empty one (memory only when
    ///    that fails too).
    ///  - A storage fault (a full disk, a read-only folder, a file locked by another
    ///    program, an I/O error) never touches the file: the entries are read from it
    ///    as far as it can be read (read-only), the progress is kept in memory, one
    ///    error says so, and every later commit tries to open the file again until
    ///    it works; then what this session changed is written over the file's rows.
    ///  - A path that cannot hold a file (it is a folder, or its parent is a file)
    ///    keeps the store in memory only (one error).
    /// Reading an entry as another kind than it holds gives the default and logs
    /// one warning with the key (once per key).
    explicit PreferenceStore(std::filesystem::path databaseFile);
    /// Commits what is pending, then closes the database.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Sets an entry (replacing one of any kind); visible to reads at once. Writing
    /// the value an entry already holds (same kind, same bits) records nothing.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    /// The entry's value, or `defaultValue` when the key is absent or holds another kind.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    /// Whether an entry of any kind exists.
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    /// Commits every pending change now, in one transaction, waiting briefly for a
    /// lock another connection holds. A failed commit (disk full, database locked)
    /// keeps the changes pending and logs an error (one per run of failures).
    void Save();
    /// End of frame: commits the pending changes in one transaction, never waiting
    /// for a lock; does nothing at all (no SQLite call) when nothing is pending.
    /// After failures it retries every few frames, backing off to one attempt in 64.
    void CommitFrame();

    /// Changes not yet committed: keys with a pending set or delete, plus one for a
    /// pending DeleteAll. Always 0 for a store kept in memory only.
    size_t PendingCount() const;
    /// The database file asked for (empty for a memory-only store).
    const std::filesystem::path& File() const;
    /// Whether changes go to a database file now (false for an empty path, when the
    /// file could not be used, and while a storage fault is retried).
    bool IsPersistent() const;
    /// Whether a storage fault keeps the file from being written: the changes are
    /// kept (PendingCount) and each commit tries to open the file again.
    bool IsRetrying() const;
    /// Every key, sorted.
    std::vector<std::string> Keys() const;
    const Stats& Statistics() const;

private:
    using Value = std::variant<int, float, std::string>;
    enum class Op { Set, Delete };
    enum class OpenResult { Ok, Corrupt, Fault };

    template <typename T>
    void Set(const std::string& key, T value);
    bool Commit(bool fromSave);
    OpenResult TryOpen(std::string& error, int busyMs);
    bool CreateFresh(std::string& error);
    int Load();
    void Close();
    /// Storage fault at open: reads what the file holds, read-only, and starts retrying.
    void KeepFileAndRetry(const std::string& error);
    bool LoadReadOnly(std::string& error);
    /// While retrying: opens the file again and lays this session's changes over its entries.
    bool Reopen(bool fromSave);
    void WrongKind(const std::string& key, const Value& held, const char* wanted) const;

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;

    struct Change {
        Op op;
        const Value* value;  // for Set: the entry in entries_ (map nodes do not move)
    };

    std::unordered_map<std::string, Value> entries_;
    std::unordered_map<std::string, Change> pending_;  // key -> latest operation
    bool clearPending_ = false;                         // a DeleteAll precedes pending_

    bool retrying_ = false;  // a storage fault: changes are kept for a later open of the file
    mutable std::unordered_set<std::string> wrongKindLogged_;

    Stats stats_;
    uint32_t failureStreak_ = 0;  // consecutive failed commits
    uint32_t framesToSkip_ = 0;   // CommitFrame calls left before the next retry
};

}  // namespace Engine
