/*
 * Wraps SQLite's default VFS and turns the currently set fault into SQLite error codes. Opening a
 * file goes through Open, which places the real file behind a wrapper and installs the method
 * table; later calls on that file check the fault and then forward to the real one. The
 * constructor makes the wrapper the default VFS and the destructor puts the real one back.
 * Connections opened meanwhile hold pointers into the FaultyVfs object, so they must be closed
 * before it is destroyed.
 */
#include "tests/engine/prefs/FaultyVfs.h"

#include <cstring>
#include <stdexcept>

namespace Engine::PrefsTest {

// File methods receive just a sqlite3_file, with no way back to the VFS, so they find the fault
// through this pointer. The VFS-level functions use pAppData instead.
FaultyVfs* FaultyVfs::active_ = nullptr;

struct FaultyVfsAccess {
    // SQLite allocates this block and hands it around as a sqlite3_file pointer, so `base` must
    // stay the first member for the casts to hold.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the default VFS's file, allocated right after this struct
    };

    // The fault is read afresh on each call, so Set also affects files that are already open.
    static FaultyVfs::Fault Fault() {
        return FaultyVfs::active_ ? FaultyVfs::active_->fault_.load() : FaultyVfs::Fault::None;
    }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Close(sqlite3_file* f) {
        // A real file without methods has nothing to close, which counts as success.
        int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
        // SQLite takes a null method table as the sign of a closed file.
        f->pMethods = nullptr;
        return rc;
    }
    static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        // Only a broken device stops reads; on a full disk or in a read-only folder existing data
        // stays readable.
        if (Fault() == FaultyVfs::Fault::Broken) return SQLITE_IOERR_READ;
        return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
    }
    static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        switch (Fault()) {
            case FaultyVfs::Fault::DiskFull: return SQLITE_FULL;
            case FaultyVfs::Fault::ReadOnlyFolder: return SQLITE_READONLY;
            case FaultyVfs::Fault::Broken: return SQLITE_IOERR_WRITE;
            case FaultyVfs::Fault::None: break;
        }
        return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        // A full disk does not fail here, since cutting a file takes no extra space.
        if (Fault() == FaultyVfs::Fault::Broken) return SQLITE_IOERR_TRUNCATE;
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) {
        if (Fault() == FaultyVfs::Fault::Broken) return SQLITE_IOERR_FSYNC;
        return Real(f)->pMethods->xSync(Real(f), flags);
    }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        // With this operation SQLite announces how large the file is about to become, so a full
        // disk refuses it; other operations are forwarded.
        if (op == SQLITE_FCNTL_SIZE_HINT && Fault() == FaultyVfs::Fault::DiskFull) return SQLITE_FULL;
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        // A full disk cannot grow the shared-memory index; a read-only folder cannot create it.
        if (Fault() != FaultyVfs::Fault::None) return SQLITE_IOERR_SHMSIZE;
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
    // Success with a null pointer tells SQLite that no mapping is available, and it falls back to
    // xRead.
    static int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        *out = nullptr;  // no memory-mapped reads: every read goes through Read
        (void)f;
        (void)offset;
        (void)amount;
        return SQLITE_OK;
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
        (void)f;
        (void)offset;
        (void)p;
        return SQLITE_OK;
    }

    static const sqlite3_io_methods* Methods() {
        // The leading 3 declares that the shared-memory and fetch methods are present. The rest is
        // positional and must follow the order in sqlite3_io_methods: Lock and Unlock have the
        // same signature, so swapping them would still compile.
        static const sqlite3_io_methods methods = {
            3,         Close,       Read,     Write,    Truncate, Sync,     FileSize,      Lock,
            Unlock,    CheckReservedLock,      FileControl,       SectorSize,         DeviceCharacteristics,
            ShmMap,    ShmLock,     ShmBarrier,         ShmUnmap, Fetch,    Unfetch,
        };
        return &methods;
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
        auto* wrapper = reinterpret_cast<File*>(file);
        // Cleared before any early return, because SQLite calls xClose after a failed open if it
        // finds a method table here.
        wrapper->base.pMethods = nullptr;
        // The real file starts right after the wrapper, in the extra room that szOsFile asks for
        // in the constructor.
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        const auto fault = self->fault_.load();
        if (fault == FaultyVfs::Fault::Broken) return SQLITE_CANTOPEN;
        if (fault == FaultyVfs::Fault::ReadOnlyFolder) {
            int exists = 0;
            // A null name means a temporary file, for which there is no path to look up, so the
            // check is skipped.
            if (name && self->real_->xAccess(self->real_, name, SQLITE_ACCESS_EXISTS, &exists) == SQLITE_OK && !exists)
                return SQLITE_CANTOPEN;  // nothing can be created
            // Create has to go along with read-write, as it makes no sense for a read-only open.
            // For example 0x106 (main database, create, read-write) becomes 0x101, with the other
            // bits kept.
            if (flags & SQLITE_OPEN_READWRITE) flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        int rc = self->real_->xOpen(self->real_, name, wrapper->real, flags, outFlags);
        if (rc == SQLITE_OK) wrapper->base.pMethods = Methods();
        return rc;
    }
    static int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
        auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
        // Deleting frees space, so a full disk allows it, while the other two faults refuse.
        if (self->fault_.load() != FaultyVfs::Fault::None && self->fault_.load() != FaultyVfs::Fault::DiskFull)
            return SQLITE_IOERR_DELETE;
        return self->real_->xDelete(self->real_, name, syncDir);
    }
    static int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
        auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
        int rc = self->real_->xAccess(self->real_, name, flags, out);
        // Only the question whether the file is writable gets a changed answer; existence checks
        // stay truthful.
        if (rc == SQLITE_OK && flags == SQLITE_ACCESS_READWRITE && self->fault_.load() == FaultyVfs::Fault::ReadOnlyFolder)
            *out = 0;
        return rc;
    }
    static int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
        auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
        // Passes real_ and not `vfs`, since the real functions may use their own pAppData, which
        // in the copy points to this object.
        return self->real_->xFullPathname(self->real_, name, size, out);
    }
};

FaultyVfs::FaultyVfs() {
    if (active_) throw std::logic_error("one FaultyVfs at a time");
    sqlite3_initialize();
    // Null asks for the default VFS. This has to come before the registration below, after which
    // the answer would be vfs_ itself.
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) throw std::runtime_error("no default SQLite VFS");
    vfs_ = *real_;  // randomness, sleep, time and the rest come from the real one
    // Caps the version at the newest layout handled here: 2 stays 2, 4 becomes 3.
    vfs_.iVersion = real_->iVersion < 3 ? real_->iVersion : 3;
    // SQLite allocates this many bytes per file. With 8-byte pointers File takes 16, so a real
    // size of 120 would give 136.
    vfs_.szOsFile = static_cast<int>(sizeof(FaultyVfsAccess::File)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.zName = "flarnow-faulty";
    vfs_.pAppData = this;
    vfs_.xOpen = FaultyVfsAccess::Open;
    vfs_.xDelete = FaultyVfsAccess::Delete;
    vfs_.xAccess = FaultyVfsAccess::Access;
    vfs_.xFullPathname = FaultyVfsAccess::FullPathname;
    // The system-call overrides are the real VFS's own business; they stay out of reach.
    if (vfs_.iVersion >= 3) {
        vfs_.xSetSystemCall = nullptr;
        vfs_.xGetSystemCall = nullptr;
        vfs_.xNextSystemCall = nullptr;
    }
    active_ = this;
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("cannot register the faulty VFS");
}

FaultyVfs::~FaultyVfs() {
    // Registering the real VFS again with 1 makes it the default, whichever one SQLite fell back
    // to after the removal.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    active_ = nullptr;
}

}  // namespace Engine::PrefsTest
