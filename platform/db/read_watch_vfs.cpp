#include "platform/db/read_watch_vfs.h"

#include <sqlite3.h>

#include <mutex>

namespace db::detail {

namespace {

thread_local std::uint64_t failedReads = 0;

// A file of the VFS: its own methods in front, the system VFS's file right behind.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<WatchedFile*>(file)->real(); }

sqlite3_vfs* systemVfs() {
    static sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

int watchedRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    const int rc = real(file)->pMethods->xRead(real(file), buffer, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) ++failedReads;
    return rc;
}

// Every other method is the system file's own.
int fileClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int fileWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return real(f)->pMethods->xWrite(real(f), b, n, o); }
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int fileSync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int fileLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int fileUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int checkReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int deviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shmUnmap(sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }
int fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); }

// The methods for a system file of that version: a method the system file lacks stays absent.
const sqlite3_io_methods* methodsFor(int version) {
    static const sqlite3_io_methods v1{1, fileClose, watchedRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock,
                                       fileUnlock, checkReservedLock, fileControl, sectorSize, deviceCharacteristics,
                                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    static const sqlite3_io_methods v2{2, fileClose, watchedRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock,
                                       fileUnlock, checkReservedLock, fileControl, sectorSize, deviceCharacteristics,
                                       shmMap, shmLock, shmBarrier, shmUnmap, nullptr, nullptr};
    static const sqlite3_io_methods v3{3, fileClose, watchedRead, fileWrite, fileTruncate, fileSync, fileSize, fileLock,
                                       fileUnlock, checkReservedLock, fileControl, sectorSize, deviceCharacteristics,
                                       shmMap, shmLock, shmBarrier, shmUnmap, fetch, unfetch};
    return version >= 3 ? &v3 : version == 2 ? &v2 : &v1;
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* watched = reinterpret_cast<WatchedFile*>(file);
    watched->base.pMethods = nullptr;
    const int rc = systemVfs()->xOpen(systemVfs(), name, watched->real(), flags, outFlags);
    // Closed by the engine only when it has methods: a file the system did not open has none.
    if (watched->real()->pMethods) watched->base.pMethods = methodsFor(watched->real()->pMethods->iVersion);
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) { return systemVfs()->xDelete(systemVfs(), name, syncDir); }
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return systemVfs()->xAccess(systemVfs(), name, flags, out);
}
int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return systemVfs()->xFullPathname(systemVfs(), name, size, out);
}
void* dlOpen(sqlite3_vfs*, const char* name) { return systemVfs()->xDlOpen(systemVfs(), name); }
void dlError(sqlite3_vfs*, int size, char* out) { systemVfs()->xDlError(systemVfs(), size, out); }
void (*dlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return systemVfs()->xDlSym(systemVfs(), handle, symbol);
}
void dlClose(sqlite3_vfs*, void* handle) { systemVfs()->xDlClose(systemVfs(), handle); }
int randomness(sqlite3_vfs*, int size, char* out) { return systemVfs()->xRandomness(systemVfs(), size, out); }
int vfsSleep(sqlite3_vfs*, int micros) { return systemVfs()->xSleep(systemVfs(), micros); }
int currentTime(sqlite3_vfs*, double* out) { return systemVfs()->xCurrentTime(systemVfs(), out); }
int lastError(sqlite3_vfs*, int size, char* out) { return systemVfs()->xGetLastError(systemVfs(), size, out); }
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return systemVfs()->xCurrentTimeInt64(systemVfs(), out); }

constexpr const char* Name = "addin-read-watch";

sqlite3_vfs makeVfs() {
    sqlite3_vfs* system = systemVfs();
    sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = static_cast<int>(sizeof(WatchedFile)) + system->szOsFile;
    vfs.mxPathname = system->mxPathname;
    vfs.zName = Name;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = fullPathname;
    vfs.xDlOpen = dlOpen;
    vfs.xDlError = dlError;
    vfs.xDlSym = dlSym;
    vfs.xDlClose = dlClose;
    vfs.xRandomness = randomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = currentTime;
    vfs.xGetLastError = lastError;
    vfs.xCurrentTimeInt64 = system->iVersion >= 2 && system->xCurrentTimeInt64 ? currentTimeInt64 : nullptr;
    return vfs;
}

}  // namespace

const char* readWatchingVfs() {
    static std::once_flag registered;
    static sqlite3_vfs vfs;
    std::call_once(registered, [] {
        vfs = makeVfs();
        sqlite3_vfs_register(&vfs, 0);
    });
    return Name;
}

std::uint64_t failedReadsOnThisThread() { return failedReads; }

}  // namespace db::detail
