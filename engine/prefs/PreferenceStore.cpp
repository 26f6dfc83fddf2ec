#include "engine/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)";
constexpr const char* kKindInt = "int";
constexpr const char* kKindFloat = "float";
constexpr const char* kKindString = "string";

// How long opening waits for another connection's lock, and how long Save does.
// Frame commits never wait: a locked database is retried on a later frame.
constexpr int kOpenBusyMs = 1000;
constexpr int kSaveBusyMs = 100;
// Longest pause (in frames) between retries of a failing frame commit.
constexpr uint32_t kMaxRetryGapFrames = 64;

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    return fs::path(p.string() + suffix);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Sibling files SQLite keeps next to a database. The WAL (or a hot rollback
// journal) belongs to its database: left next to a fresh file it would be replayed
// into it, so it travels with the file it belongs to.
constexpr const char* kCompanions[] = {"-wal", "-journal"};

// Removes a database file and its companions (a scratch file of ours).
void RemoveDatabase(const fs::path& p) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) fs::remove(WithSuffix(p, suffix), ec);
}

// Renames a bad database to "<name>.corrupt-<n>" (the first n free), taking its
// write-ahead log or journal along and dropping its shared-memory index. False if
// the file, or a log that would otherwise be replayed into a fresh file, stays.
bool MoveAside(const fs::path& file, fs::path& aside) {
    for (int n = 1;; ++n) {
        aside = WithSuffix(file, ".corrupt-" + std::to_string(n));
        if (!Exists(aside) && !Exists(WithSuffix(aside, "-wal")) && !Exists(WithSuffix(aside, "-journal"))) break;
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) return false;
    bool moved = true;
    for (const char* suffix : kCompanions) {
        const fs::path companion = WithSuffix(file, suffix);
        if (!Exists(companion)) continue;
        if (fs::file_size(companion, ec) == 0 && !ec) {
            fs::remove(companion, ec);  // empty: nothing worth keeping
        } else {
            fs::rename(companion, WithSuffix(aside, suffix), ec);
            if (ec) fs::remove(companion, ec);
        }
        moved = moved && !Exists(companion);
    }
    fs::remove(WithSuffix(file, "-shm"), ec);
    return moved;
}

bool SameValue(const std::variant<int, float, std::string>& a, const std::variant<int, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        // Bitwise, so 0.0f and -0.0f differ and a NaN is never "unchanged".
        const float fb = std::get<float>(b);
        return !std::isnan(*fa) && std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

class Statement {
public:
    explicit Statement(sqlite3_stmt* s) : s_(s) {}
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

}  // namespace

PreferenceStore::PreferenceStore(fs::path databaseFile) : file_(std::move(databaseFile)) {
    if (file_.empty()) return;

    std::string error;
    const OpenResult first = TryOpen(error, kOpenBusyMs);
    if (first == OpenResult::Ok) return;
    Close();

    std::error_code ec;
    const bool isFile = fs::is_regular_file(fs::symlink_status(file_, ec));
    const fs::path parent = file_.parent_path();
    const bool canHoldFile = isFile || (!Exists(file_) && (parent.empty() || fs::is_directory(parent, ec)));
    if (!canHoldFile) {
        // Nothing of ours is there (the path is taken by a folder or the like, or
        // its folder is a file): nothing to keep, nothing to retry.
        Debug::LogError("PreferenceStore: cannot use " + Quoted(file_) + " (" + error +
                        "); preferences are kept in memory only and will not be saved");
        return;
    }
    if (first == OpenResult::Fault) {
        // The disk, not the file: the player's file is never moved or replaced for it.
        KeepFileAndRetry(error);
        return;
    }
    fs::path aside;
    if (!MoveAside(file_, aside)) {
        Debug::LogError("PreferenceStore: " + Quoted(file_) + " is not a usable preferences database (" + error +
                        ") and could not be moved aside; preferences are kept in memory only and will not be saved");
        return;
    }

    std::string freshError;
    if (TryOpen(freshError, kOpenBusyMs) == OpenResult::Ok) {
        Debug::LogError("PreferenceStore: " + Quoted(file_) + " is not a usable preferences database (" + error +
                        "); moved it to " + Quoted(aside) + " and started with empty preferences");
        return;
    }
    Close();
    Debug::LogError("PreferenceStore: " + Quoted(file_) + " is not a usable preferences database (" + error +
                    "); moved it to " + Quoted(aside) + " but could not create a fresh one (" + freshError +
                    "); preferences are kept in memory only and will not be saved");
}

PreferenceStore::~PreferenceStore() {
    const size_t pending = PendingCount();
    if (!Commit(true)) {
        Debug::LogError("PreferenceStore: " + std::to_string(pending) + " changes to " + Quoted(file_) +
                        " are lost: the final commit failed");
    }
    PlayerPrefs::Forget(this);
    Close();
}

// Opens file_ (creating it when missing), checks it is ours and loads it. On
// failure `error` says why; the caller closes.
PreferenceStore::OpenResult PreferenceStore::TryOpen(std::string& error, int busyMs) {
    // Only SQLite's own verdict that the file is not a database (or is damaged)
    // makes it corrupt; every other failure is the storage's (full, read-only,
    // locked, failing) and says nothing about the file.
    auto fail = [&](int rc, const std::string& what) {
        error = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) error += " (in use by another program)";
        return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT ? OpenResult::Corrupt : OpenResult::Fault;
    };

    std::error_code ec;
    const fs::file_status status = fs::status(file_, ec);
    if (!fs::exists(status)) {
        if (!CreateFresh(error)) return OpenResult::Fault;
    } else if (fs::is_regular_file(status) && fs::file_size(file_, ec) == 0 && !ec) {
        // A fresh database is created complete under another name and renamed into
        // place, so an empty file was cut short by something else.
        error = "the file is empty";
        return OpenResult::Corrupt;
    }

    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyMs);
    // Until the file is known to be ours, closing must not checkpoint a
    // write-ahead log into it (that would rewrite the file we keep aside).
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool needsTable = false;
    // Nothing is written before the file is known to be ours, so a bad file is
    // kept aside exactly as it was found.
    //
    // Structural check of every page (its first read of the header is where
    // garbage shows up): a truncated or damaged file fails here rather than on
    // some later read or write.
    {
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &raw, nullptr);
        Statement s(raw);
        if (rc == SQLITE_OK) rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return fail(rc, "cannot read it");
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0) {
            error = std::string("integrity check failed: ") + (verdict ? verdict : "no verdict");
            return OpenResult::Corrupt;
        }
    }

    // The layout must be exactly ours; other tables next to it are tolerated.
    {
        struct Column {
            const char* name;
            const char* type;
            int notNull;
            int pk;
        };
        static constexpr Column kColumns[] = {{"key", "TEXT", 0, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 0, 0}};
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('entries')", -1, &raw,
                                nullptr);
        Statement s(raw);
        if (rc != SQLITE_OK) return fail(rc, "cannot read the layout");
        size_t columns = 0;
        bool matches = true;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            if (columns < std::size(kColumns)) {
                const Column& want = kColumns[columns];
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
                const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
                matches = matches && name && type && sqlite3_stricmp(name, want.name) == 0 &&
                          sqlite3_stricmp(type, want.type) == 0 && sqlite3_column_int(s.get(), 2) == want.notNull &&
                          sqlite3_column_int(s.get(), 3) == want.pk;
            }
            ++columns;
        }
        if (rc != SQLITE_DONE) return fail(rc, "cannot read the layout");
        if (columns == 0) {
            // No entries table: fine for a database with no tables at all.
            sqlite3_stmt* countRaw = nullptr;
            rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_schema WHERE type='table'", -1, &countRaw,
                                    nullptr);
            Statement count(countRaw);
            if (rc == SQLITE_OK) rc = sqlite3_step(count.get());
            if (rc != SQLITE_ROW) return fail(rc, "cannot read the layout");
            if (sqlite3_column_int(count.get(), 0) != 0) {
                error = "it has other tables but no entries table";
                return OpenResult::Corrupt;
            }
            needsTable = true;
        } else if (!matches || columns != std::size(kColumns)) {
            error = "its entries table has a different layout";
            return OpenResult::Corrupt;
        }
    }

    // The file is ours and readable. Failing to switch journaling (say, on a
    // read-only file) is not a reason to put it aside: commits will report it.
    {
        sqlite3_stmt* raw = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &raw, nullptr);
        Statement s(raw);
        if (rc == SQLITE_OK) rc = sqlite3_step(s.get());
        const auto* mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)) : nullptr;
        if (rc != SQLITE_ROW && (rc & 0xff) != SQLITE_READONLY) return fail(rc, "cannot switch to WAL journaling");
        if (!mode || std::strcmp(mode, "wal") != 0) {
            Debug::LogWarning("PreferenceStore: " + Quoted(file_) + " does not use WAL journaling (" +
                              (mode ? std::string("journal mode is ") + mode : std::string(sqlite3_errmsg(db_))) +
                              "); a crash may lose more");
        }
    }
    sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    if (needsTable && (rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return fail(rc, "cannot create the entries table");
    }

    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } const prepared[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&upsert_,
         "INSERT INTO entries(key, kind, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&erase_, "DELETE FROM entries WHERE key = ?1"},
        {&eraseAll_, "DELETE FROM entries"},
    };
    for (const auto& p : prepared) {
        rc = sqlite3_prepare_v3(db_, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot prepare statements");
    }

    if ((rc = Load()) != SQLITE_DONE) return fail(rc, "cannot read the entries");
    sqlite3_busy_timeout(db_, 0);
    return OpenResult::Ok;
}

// Builds a complete empty database under a scratch name and renames it to file_,
// so no half-made file is ever left at file_.
bool PreferenceStore::CreateFresh(std::string& error) {
    std::error_code ec;
    const fs::path parent = file_.parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    const fs::path scratch = WithSuffix(file_, ".new");
    RemoveDatabase(scratch);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Closing the last connection checkpoints the WAL into the file and removes it.
    if (sqlite3_close_v2(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_ERROR;
    if (rc == SQLITE_OK) {
        fs::rename(scratch, file_, ec);
        if (!ec) return true;
        message = ec.message();
    }
    error = "cannot create it: " + message;
    RemoveDatabase(scratch);
    return false;
}

// Reads every row into entries_; returns SQLITE_DONE or the failing result code.
int PreferenceStore::Load() {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM entries", -1, &raw, nullptr);
    Statement s(raw);
    if (rc != SQLITE_OK) return rc;
    size_t ignored = 0;
    std::string firstIgnored;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = s.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        const auto* kindText = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
        const std::string_view kind = kindText ? kindText : "";
        const int type = sqlite3_column_type(row, 2);

        bool ok = false;
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (v >= INT_MIN && v <= INT_MAX) {
                entries_.insert_or_assign(std::move(key), Value(std::in_place_type<int>, static_cast<int>(v)));
                ok = true;
            }
        } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER || type == SQLITE_NULL)) {
            // NaN is stored as NULL: SQLite turns a NaN REAL into NULL anyway.
            const double v = type == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN() : sqlite3_column_double(row, 2);
            if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) {
                entries_.insert_or_assign(std::move(key), Value(std::in_place_type<float>, static_cast<float>(v)));
                ok = true;
            }
        } else if (kind == kKindString && type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            entries_.insert_or_assign(std::move(key), Value(std::in_place_type<std::string>, text ? text : "",
                                                            static_cast<size_t>(sqlite3_column_bytes(row, 2))));
            ok = true;
        }
        if (!ok && ignored++ == 0) firstIgnored = key;
    }
    if (rc != SQLITE_DONE) {
        entries_.clear();
        return rc;
    }
    if (ignored > 0) {
        // Most likely edited by hand; the rows stay in the file until overwritten.
        Debug::LogWarning("PreferenceStore: ignored " + std::to_string(ignored) + " entries of " + Quoted(file_) +
                          " whose value does not fit their kind (first: '" + firstIgnored + "')");
    }
    return SQLITE_DONE;
}

namespace {

// A path as an SQLite URI ("file:" and the path with the characters a URI
// reserves percent-encoded).
std::string FileUri(const fs::path& p, const char* query) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

}  // namespace

void PreferenceStore::KeepFileAndRetry(const std::string& error) {
    retrying_ = true;
    std::string readError;
    std::string kept;
    if (!Exists(file_)) {
        kept = "progress is kept in memory";
    } else if (LoadReadOnly(readError)) {
        kept = "the progress read from it is kept in memory";
    } else {
        kept = "it cannot be read either (" + readError + "); progress is kept in memory";
    }
    Debug::LogError("PreferenceStore: cannot write to " + Quoted(file_) + " (" + error + "); " + kept +
                    " and saving is retried until it works; the file is left as it is");
    failureStreak_ = 1;
    framesToSkip_ = 1;
}

// Reads the entries of file_ without writing anything: first as SQLite reads any
// database (the write-ahead log included), then, when that needs what a read-only
// folder or a full disk refuses (the log's index), the main file alone.
bool PreferenceStore::LoadReadOnly(std::string& error) {
    struct Attempt {
        std::string name;
        int flags;
    };
    const Attempt attempts[] = {
        {file_.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX},
        {FileUri(file_, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI},
    };
    for (const Attempt& attempt : attempts) {
        int rc = sqlite3_open_v2(attempt.name.c_str(), &db_, attempt.flags, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            rc = Load();
            if (rc == SQLITE_DONE) {
                Close();
                return true;
            }
        }
        error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        Close();
        entries_.clear();
    }
    return false;
}

bool PreferenceStore::Reopen(bool fromSave) {
    std::unordered_map<std::string, Value> session = std::move(entries_);
    entries_.clear();
    std::string error;
    // A frame's retry never waits for another program's lock.
    if (TryOpen(error, fromSave ? kSaveBusyMs : 0) != OpenResult::Ok) {
        Close();
        entries_ = std::move(session);
        return false;
    }
    // What this session changed wins over the file's rows; the rest is the file's.
    if (clearPending_) {
        entries_ = std::move(session);
    } else {
        for (const auto& [key, change] : pending_) {
            if (change.op == Op::Delete) {
                entries_.erase(key);
            } else if (auto it = session.find(key); it != session.end()) {
                entries_.insert_or_assign(key, std::move(it->second));
            }
        }
    }
    for (auto& [key, change] : pending_)
        if (change.op == Op::Set) change.value = &entries_.at(key);
    retrying_ = false;
    Debug::Log("PreferenceStore: " + Quoted(file_) + " can be written again");
    return true;
}

void PreferenceStore::WrongKind(const std::string& key, const Value& held, const char* wanted) const {
    if (!wrongKindLogged_.insert(key).second) return;
    static const char* const kinds[] = {kKindInt, kKindFloat, kKindString};
    Debug::LogWarning("PreferenceStore: '" + key + "' holds a " + kinds[held.index()] + ", not a " + wanted +
                      "; the default is read instead");
}

void PreferenceStore::Close() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

template <typename T>
void PreferenceStore::Set(const std::string& key, T value) {
    auto [it, inserted] = entries_.try_emplace(key, std::in_place_type<T>, value);
    if (!inserted) {
        Value incoming(std::in_place_type<T>, std::move(value));
        // Writing the value an entry already has changes nothing on disk either.
        if (SameValue(it->second, incoming)) return;
        it->second = std::move(incoming);
    }
    if (db_ || retrying_) pending_.insert_or_assign(key, Change{Op::Set, &it->second});
}

void PreferenceStore::SetInt(const std::string& key, int value) { Set<int>(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { Set<float>(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { Set<std::string>(key, value); }

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    WrongKind(key, it->second, kKindInt);
    return defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    WrongKind(key, it->second, kKindFloat);
    return defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    WrongKind(key, it->second, kKindString);
    return defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) const { return entries_.count(key) != 0; }

void PreferenceStore::DeleteKey(const std::string& key) {
    if (entries_.erase(key) == 0) return;
    if (db_ || retrying_) pending_.insert_or_assign(key, Change{Op::Delete, nullptr});
}

void PreferenceStore::DeleteAll() {
    entries_.clear();
    if (!db_ && !retrying_) return;
    pending_.clear();
    clearPending_ = true;
}

void PreferenceStore::Save() { Commit(true); }

void PreferenceStore::CommitFrame() {
    if (pending_.empty() && !clearPending_) return;
    if (framesToSkip_ > 0) {
        --framesToSkip_;
        return;
    }
    Commit(false);
}

// Writes everything pending in one transaction. Returns false (changes still
// pending) when the transaction could not be committed.
bool PreferenceStore::Commit(bool fromSave) {
    if (pending_.empty() && !clearPending_) return true;
    if (retrying_ && !Reopen(fromSave)) {
        ++stats_.failedCommits;
        ++failureStreak_;  // said when the fault began
        framesToSkip_ = std::min<uint32_t>(1u << std::min<uint32_t>(failureStreak_, 6), kMaxRetryGapFrames) - 1;
        return false;
    }
    if (!db_) return true;
    sqlite3_busy_timeout(db_, fromSave ? kSaveBusyMs : 0);

    std::string failure;
    auto run = [&](sqlite3_stmt* s, const char* what) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && failure.empty()) failure = std::string(what) + ": " + sqlite3_errmsg(db_);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    };

    uint64_t rows = 0;
    bool ok = run(begin_, "cannot begin a transaction");
    if (ok && clearPending_) ok = run(eraseAll_, "cannot clear the entries");
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        if (it->second.op == Op::Delete) {
            sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = run(erase_, "cannot delete an entry");
        } else {
            const Value& value = *it->second.value;
            sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (const int* i = std::get_if<int>(&value)) {
                sqlite3_bind_text(upsert_, 2, kKindInt, -1, SQLITE_STATIC);
                sqlite3_bind_int(upsert_, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                sqlite3_bind_text(upsert_, 2, kKindFloat, -1, SQLITE_STATIC);
                // Widening is exact and REAL is a double, so the float comes back bit for bit.
                if (std::isnan(*f)) {
                    sqlite3_bind_null(upsert_, 3);
                } else {
                    sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
                }
            } else {
                const std::string& s = std::get<std::string>(value);
                sqlite3_bind_text(upsert_, 2, kKindString, -1, SQLITE_STATIC);
                sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
            ok = run(upsert_, "cannot write an entry");
        }
        ++rows;
    }
    if (ok) ok = run(commit_, "cannot commit");
    // The bindings point into our maps; drop them before the maps change.
    sqlite3_clear_bindings(upsert_);
    sqlite3_clear_bindings(erase_);

    if (!ok) {
        if (!sqlite3_get_autocommit(db_)) run(rollback_, "cannot roll back");
        ++stats_.failedCommits;
        if (failureStreak_++ == 0) {
            Debug::LogError("PreferenceStore: cannot save " + std::to_string(PendingCount()) + " changes to " +
                            Quoted(file_) + " (" + failure + "); keeping them to retry");
        }
        framesToSkip_ = std::min<uint32_t>(1u << std::min<uint32_t>(failureStreak_, 6), kMaxRetryGapFrames) - 1;
        return false;
    }

    ++stats_.commits;
    stats_.rowWrites += rows;
    pending_.clear();
    clearPending_ = false;
    if (failureStreak_ > 0) {
        Debug::Log("PreferenceStore: saved to " + Quoted(file_) + " after " + std::to_string(failureStreak_) +
                   " failed attempts");
    }
    failureStreak_ = 0;
    framesToSkip_ = 0;
    return true;
}

size_t PreferenceStore::PendingCount() const { return pending_.size() + (clearPending_ ? 1 : 0); }

const fs::path& PreferenceStore::File() const { return file_; }

bool PreferenceStore::IsPersistent() const { return db_ != nullptr; }

bool PreferenceStore::IsRetrying() const { return retrying_; }

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, value] : entries_) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

const PreferenceStore::Stats& PreferenceStore::Statistics() const { return stats_; }

}  // namespace Engine
