/*
 * Finds, reads and writes files for the engine, with a cache for names inside the asset tree. A
 * relative name goes through fullPathForFilename, which first has assetGeneration bring
 * cachedRoot_ and resolved_ in line with the present root, then answers from the cache or, on a
 * miss, from lookUp. Const lookups therefore change the mutable cache fields. The setters for the
 * root and the search paths end in forgetAssets, so no answer outlives the settings it came from.
 */
#include "engine/core/file_utils.h"

#include "engine/core/core_state.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/services/files.h"
#include "engine/services/log.h"

namespace eng {

FileUtils* FileUtils::getInstance() { return &Context::current().core().files; }

void FileUtils::setAssetRoot(const std::string& dir) {
    assetRoot_ = dir;
    forgetAssets();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    forgetAssets();
}

void FileUtils::forgetAssets() {
    resolved_.clear();
    ++generation_;
}

unsigned FileUtils::assetGeneration() const {
    // $ZD_ASSETS may change under us (tests do that). Asked on every lookup: no copy.
    const char* root = rootName();
    // A root given to setAssetRoot is noticed here too, so the first lookup after it may count up
    // a second time. Compare generations for equality only.
    if (cachedRoot_ != root) {
        cachedRoot_ = root;
        resolved_.clear();
        ++generation_;
    }
    return generation_;
}

const char* FileUtils::rootName() const {
    const char* env = std::getenv("ZD_ASSETS");
    // An empty variable counts as unset. The pointer belongs to the environment or to assetRoot_,
    // so use or copy it before either changes.
    if (env && *env) return env;
    return assetRoot_.empty() ? "assets" : assetRoot_.c_str();
}

std::string FileUtils::getAssetRoot() const { return rootName(); }

bool FileUtils::isSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    // Checks the name segment by segment: "a/../b" gives "a", then "..", and is refused, while
    // "a..b" is a single segment and passes.
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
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
    // Must run before the cache is read: it drops answers found under another root and sets
    // cachedRoot_, which lookUp builds its paths from.
    assetGeneration();
    auto known = resolved_.find(name);
    if (known != resolved_.end()) return known->second;
    if (!isSafeRelativeName(name)) return std::string();  // not kept: odd names stay rare
    std::string path = lookUp(name);
    // A miss is stored as "" too, so a file created later under this name stays unfound until the
    // cache is cleared.
    resolved_.emplace(name, path);
    return path;
}

std::string FileUtils::lookUp(const std::string& name) const {
    const std::string& root = cachedRoot_;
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
    // Lets a path relative to the working directory work, such as one under the default "./" data
    // folder.
    if (path.empty() && isFileExist(pathOrName)) path = pathOrName;
    if (path.empty()) return false;
    std::string data;
    if (!readFile(path, &data)) return false;
    // Reached only after a successful read, so on failure the caller's string is untouched. A null
    // out just tests whether the file can be read.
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
    // create_directories also returns false for a folder that already exists, so the result is
    // judged by looking for the folder.
    return isDirectoryExist(dir);
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (!createDirectory(dir)) {
        log("FileUtils: cannot create the data folder %s", dir.c_str());
        return false;
    }
    // back() needs a non-empty string; createDirectory has already refused "".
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
    forgetAssets();
}

}  // namespace eng
