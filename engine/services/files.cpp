#include "engine/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/services/log.h"

namespace eng {
namespace {

// write() may accept only part of the data, so the loop continues from what was taken: if 4096 of
// 10000 bytes go out, the next call offers the remaining 5904. A signal that interrupts the call
// only causes a retry.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Why a file of this mode is no regular file ("" when it is one).
std::string notRegular(mode_t mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return std::strerror(EISDIR);
    if (S_ISLNK(mode)) return "Is a symbolic link";
    if (S_ISFIFO(mode)) return "Is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device";
    if (S_ISSOCK(mode)) return "Is a socket";
    return "Not a regular file";
}

// rename() that fails with EEXIST rather than replace what took the name.
int renameNoReplace(const char* from, const char* to) {
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // A file system without renameat2's flag: link() refuses a taken name too.
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

// The write of both writers: a new file beside path (a name of its own, owner
// only), synced and renamed into place; replace false keeps whatever took the
// name meanwhile. False with the reason in *why, path then untouched.
bool writeWhole(const std::string& path, const std::string& data, bool replace, std::string* why) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            *why = ec.message();
            return false;
        }
    }
    // O_EXCL: a name someone else made (a link planted there) is never written through.
    std::string temp;
    int fd = -1;
    for (int n = 0; fd < 0 && n < 100; ++n) {
        temp = path + ".tmp." + std::to_string(::getpid()) + (n > 0 ? "-" + std::to_string(n) : "");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int error = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && (replace ? ::rename(temp.c_str(), path.c_str()) : renameNoReplace(temp.c_str(), path.c_str())) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        *why = std::strerror(error);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is synced.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The failure of a writer: handed back, or logged when error is null.
bool failedToWrite(const std::string& path, const std::string& why, std::string* error) {
    if (error != nullptr) {
        *error = why;
    } else {
        logError("cannot write %s: %s", path.c_str(), why.c_str());
    }
    return false;
}

// Reads what fd holds to its end, then closes it; false with the reason in *why.
bool readAll(int fd, std::string* data, std::string* why) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    *data = std::move(text);
    return true;
}

}  // namespace

bool ensureFolderFor(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "save.dat" has no parent part and belongs to the current folder, so
    // there is nothing to create.
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) logError("cannot create folder %s: %s", folder.c_str(), ec.message().c_str());
    return !ec;
}

bool writeFileAtomic(const std::string& path, const std::string& data, std::string* error) {
    std::error_code ec;
    // Else the temporary file would land beside the folder before the rename fails.
    if (std::filesystem::is_directory(path, ec)) return failedToWrite(path, std::strerror(EISDIR), error);
    std::string why;
    return writeWhole(path, data, true, &why) || failedToWrite(path, why, error);
}

bool writeRegularFile(const std::string& path, const std::string& data, Existing existing, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (const std::string why = notRegular(st.st_mode); !why.empty()) return failedToWrite(path, why, error);
        if (existing == Existing::kRefuse) return failedToWrite(path, std::strerror(EEXIST), error);
    } else if (errno != ENOENT) {
        return failedToWrite(path, std::strerror(errno), error);
    }
    std::string why;
    return writeWhole(path, data, existing == Existing::kReplace, &why) || failedToWrite(path, why, error);
}

bool readFile(const std::string& path, std::string* data, std::string* error) {
    std::string why;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A folder opens too; reading it is what fails (EISDIR).
    if (fd >= 0 && readAll(fd, data, &why)) return true;
    if (error != nullptr) *error = fd < 0 ? std::strerror(errno) : why;
    return false;
}

bool readRegularFile(const std::string& path, std::string* data, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    };
    // Looked at before opening: opening a FIFO waits for a writer, a device may act.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (const std::string why = notRegular(st.st_mode); !why.empty()) return fail(why);
    // O_NONBLOCK: what replaced it since cannot make the open wait either.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string why = S_ISREG(st.st_mode) ? std::strerror(errno) : notRegular(st.st_mode);
        ::close(fd);
        return fail(why);
    }
    std::string why;
    return readAll(fd, data, &why) || fail(why);
}

std::string unusedStampedName(const std::string& base, const std::vector<std::string>& suffixes) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &utc);
    std::error_code ec;
    auto taken = [&](const std::string& name) {
        if (std::filesystem::exists(name, ec)) return true;
        for (const std::string& suffix : suffixes) {
            if (std::filesystem::exists(name + suffix, ec)) return true;
        }
        return false;
    };
    std::string name = base + stamp;
    // The stamp is taken once, so only the number changes between tries. The name is not reserved:
    // the caller has to create the file.
    for (int n = 2; taken(name); ++n) name = base + stamp + "-" + std::to_string(n);
    return name;
}

}  // namespace eng
