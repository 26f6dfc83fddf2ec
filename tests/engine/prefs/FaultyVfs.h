#pragma once
// A troubled disk for the preference store tests: an SQLite VFS over the
// default one that, while a fault is set, fails the way a full disk, a
// read-only folder or a broken device does. While alive it is SQLite's default
// VFS, so a store opened meanwhile goes through it without knowing.

#include <sqlite3.h>

#include <atomic>

namespace Engine::PrefsTest {

class FaultyVfs {
public:
    enum class Fault {
        None,
        /// Writes and growth (files, the shared-memory index) fail with SQLITE_FULL.
        DiskFull,
        /// Nothing can be created and files open read-only (a read-only folder).
        ReadOnlyFolder,
        /// Every read and write fails with SQLITE_IOERR (a failing device).
        Broken,
    };

    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    void Set(Fault fault) { fault_ = fault; }
    Fault Current() const { return fault_; }

private:
    static FaultyVfs* active_;
    std::atomic<Fault> fault_{Fault::None};
    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;

    friend struct FaultyVfsAccess;
};

}  // namespace Engine::PrefsTest
