#pragma once
// Helpers of the preference store tests: a scratch folder per test and a second,
// independent SQLite connection to look at (or lock) a store's file.

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace Engine::PrefsTest {

/// A fresh folder under the system temp folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "prefs-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A plain SQLite connection of its own to a database file, as a tool would open it.
class Db {
public:
    explicit Db(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + file.string());
        }
    }
    ~Db() { sqlite3_close_v2(db_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    /// Runs statements; returns the SQLite result code.
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    /// The first column of the first row of `sql`, as text; nullopt for no row or NULL.
    std::optional<std::string> Text(const std::string& sql) {
        sqlite3_stmt* s = nullptr;
        std::optional<std::string> result;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
            sqlite3_column_type(s, 0) != SQLITE_NULL) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
        return result;
    }

    /// One row of the entries table as stored: its kind, SQLite type and value.
    struct Row {
        std::string kind;
        int type = SQLITE_NULL;
        sqlite3_int64 integer = 0;
        double real = 0;
        std::string text;
    };
    std::optional<Row> Entry(const std::string& key) {
        sqlite3_stmt* s = nullptr;
        std::optional<Row> row;
        if (sqlite3_prepare_v2(db_, "SELECT kind, value FROM entries WHERE key=?", -1, &s, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW) {
            row.emplace();
            row->kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            row->type = sqlite3_column_type(s, 1);
            row->integer = sqlite3_column_int64(s, 1);
            row->real = sqlite3_column_double(s, 1);
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            row->text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
        }
        sqlite3_finalize(s);
        return row;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace Engine::PrefsTest
