#pragma once
// Disks that say no, for tests of the store: a real file system of a few
// hundred kilobytes that can be filled and emptied, a file made read-only by the
// system (both need root and a mount namespace of this process), and SQLite's
// default file layer wrapped so that writes fail as a full or broken disk's do
// (anywhere, as any user).
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zdtest {

// Puts this process (and the programs it starts) in a mount namespace of its
// own, once, so nothing it mounts reaches the machine. False, with why, where
// that is not allowed (not root, no namespaces, threads already running).
inline bool OwnMountNamespace(std::string* why) {
    static int state = 0;  // 0 not tried, 1 done, -1 refused
    static std::string reason;
    if (state == 0) {
        if (::geteuid() != 0) {
            reason = "not root";
        } else if (::unshare(CLONE_NEWNS) != 0) {
            reason = std::string("unshare: ") + std::strerror(errno);
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason = std::string("private mounts: ") + std::strerror(errno);
        }
        state = reason.empty() ? 1 : -1;
    }
    if (why != nullptr) *why = reason;
    return state == 1;
}

// A tmpfs of `bytes` mounted on folder (made if missing) until destroyed.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, size_t bytes) : folder_(folder) {
        if (!OwnMountNamespace(&why_)) return;
        std::filesystem::create_directories(folder_);
        const std::string size = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            why_ = std::string("mount tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }

    // Takes every free byte; false when the disk still had room after.
    bool Fill() {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return false;
        std::vector<char> block(4096, 'f');
        bool full = false;
        for (size_t step = block.size(); step > 0 && !full;) {
            const ssize_t n = ::write(fd, block.data(), step);
            if (n < 0 && errno == ENOSPC) {
                step /= 2;  // the last bytes of the last page
                full = step == 0;
            } else if (n <= 0) {
                break;
            }
        }
        ::close(fd);
        return full;
    }
    void Free() { std::filesystem::remove(filler()); }

private:
    std::string filler() const { return folder_ + "/filler"; }

    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

// One file the system lets no one write (EROFS, root included): the file
// bind-mounted over itself read-only, until destroyed or Release().
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : path_(path) {
        if (!OwnMountNamespace(&why_)) return;
        if (::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            why_ = std::string("bind: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        if (::mount(nullptr, path_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            why_ = std::string("read-only: ") + std::strerror(errno);
            Release();
        }
    }
    ~ReadOnlyFile() { Release(); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    void Release() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        mounted_ = false;
    }

private:
    std::string path_;
    std::string why_;
    bool mounted_ = false;
};

// While one lives, every file SQLite opens goes through a layer that can be told
// to fail each write with a given code (SQLITE_FULL as a full disk, an I/O error
// as a disk that refuses), without writing a byte of it. Open the store after
// making it; a file opened through it works on after it goes.
class FailingWrites {
public:
    FailingWrites() {
        if (real() == nullptr) {
            real() = sqlite3_vfs_find(nullptr);
            vfs() = *real();
            vfs().zName = "zd-failing-writes";
            vfs().szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
            vfs().xOpen = Open;
        }
        sqlite3_vfs_register(&vfs(), 1);
    }
    ~FailingWrites() {
        code() = SQLITE_OK;
        sqlite3_vfs_unregister(&vfs());
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    // SQLITE_OK lets writes through again.
    void FailWith(int sqliteCode) { code() = sqliteCode; }

private:
    // The real file follows this header in the same allocation.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    // Files keep a pointer to their layer, so it outlives every FailingWrites.
    static sqlite3_vfs& vfs() {
        static sqlite3_vfs layer{};
        return layer;
    }
    static sqlite3_vfs*& real() {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static int& code() {
        static int value = SQLITE_OK;
        return value;
    }
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
        if (code() != SQLITE_OK) return code();
        return Real(f)->pMethods->xWrite(Real(f), data, n, at);
    }
    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* d, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), d, n, at); }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
    static int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
    static int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        static const sqlite3_io_methods methods = {
            3,           Close,      Read,       Write,      Truncate,  Sync,       FileSize,
            Lock,        Unlock,     CheckReservedLock,      FileControl,           SectorSize,
            DeviceCharacteristics,   ShmMap,     ShmLock,    ShmBarrier,            ShmUnmap,
            Fetch,       Unfetch,
        };
        File* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = real()->xOpen(real(), name, file->real, flags, outFlags);
        // SQLite closes a file whose methods are set, even when its open failed.
        file->base.pMethods = file->real->pMethods != nullptr ? &methods : nullptr;
        return rc;
    }
};

}  // namespace zdtest
