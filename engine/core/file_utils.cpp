#include "engine/core/file_utils.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/services/files.h"
#include "engine/services/log.h"

namespace eng {

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

std::string FileUtils::getAssetRoot() const {
    const char* env = std::getenv("ZD_ASSETS");
    if (env && *env) return env;
    if (!assetRoot_.empty()) return assetRoot_;
    return "assets";
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == "..") return false;
    }
    return true;
}

bool FileUtils::isFileExist(const std::string& path) const {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return isFileExist(name) ? name : std::string();
    if (!isSafeRelativeName(name)) return std::string();
    std::string root = getAssetRoot();
    for (const auto& sp : searchPaths_) {
        if (!isSafeRelativeName(sp)) continue;
        std::string candidate = root + "/" + sp + "/" + name;
        if (isFileExist(candidate)) return candidate;
    }
    std::string candidate = root + "/" + name;
    return isFileExist(candidate) ? candidate : std::string();
}

bool FileUtils::getContents(const std::string& pathOrName, std::string* out) const {
    std::string path = fullPathForFilename(pathOrName);
    if (path.empty() && isFileExist(pathOrName)) path = pathOrName;
    if (path.empty()) return false;
    std::string data;
    if (!readFile(path, &data)) return false;
    if (out) *out = std::move(data);
    return true;
}

std::string FileUtils::getStringFromFile(const std::string& pathOrName) const {
    std::string data;
    return getContents(pathOrName, &data) ? data : std::string();
}

bool FileUtils::createDirectory(const std::string& dir) const {
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return isDirectoryExist(dir);
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (!createDirectory(dir)) {
        log("FileUtils: cannot create the data folder %s", dir.c_str());
        return false;
    }
    writablePath_ = dir.back() == '/' ? dir : dir + "/";
    return true;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeFileAtomic(path, data);
}

void FileUtils::reset() {
    assetRoot_.clear();
    searchPaths_.clear();
    writablePath_ = "./";
}

}  // namespace eng
