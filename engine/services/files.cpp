#include "engine/services/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/services/log.h"

namespace eng {
namespace {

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

// writeFileAtomic's work; false with the reason in *why.
bool writeWhole(const std::string& path, const std::string& data, std::string* why) {
    std::error_code ec;
    // Else the temporary file would land beside the folder before the rename fails.
    if (std::filesystem::is_directory(path, ec)) {
        *why = std::strerror(EISDIR);
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            *why = ec.message();
            return false;
        }
    }
    std::string temp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int error = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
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

}  // namespace

bool ensureFolderFor(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) logError("cannot create folder %s: %s", folder.c_str(), ec.message().c_str());
    return !ec;
}

bool writeFileAtomic(const std::string& path, const std::string& data, std::string* error) {
    std::string why;
    if (writeWhole(path, data, &why)) return true;
    if (error != nullptr) {
        *error = why;
    } else {
        logError("cannot write %s: %s", path.c_str(), why.c_str());
    }
    return false;
}

bool readFile(const std::string& path, std::string* data, std::string* error) {
    auto fail = [error](int code) {
        if (error != nullptr) *error = std::strerror(code);
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    // A folder opens too; reading it is what fails (EISDIR).
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    *data = std::move(text);
    return true;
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
    for (int n = 2; taken(name); ++n) name = base + stamp + "-" + std::to_string(n);
    return name;
}

}  // namespace eng
