#pragma once
// Files: the read-only asset tree and the writable data folder.
//
// The asset root is $ZD_ASSETS when set, else the folder the program set, else
// "assets". Asset names are relative ("hd" search paths are tried first); names that
// climb out of the root ("..") are refused.
//
// The asset tree does not change while the game runs, so where an asset name
// resolves to is remembered until the root or the search paths change. Full
// paths (saves, screenshots, the data folder) are always looked up afresh.
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setAssetRoot(const std::string& dir);
    std::string getAssetRoot() const;

    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Changes whenever an asset name may resolve elsewhere (a new root or search
    // paths); what is read from the asset tree is kept against it.
    unsigned assetGeneration() const;

    // <root>/<search path>/<name>, then <root>/<name>; an absolute path that exists is
    // returned as is. "" when not found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    // Whole file (a full path or an asset name); false when it cannot be read.
    bool getContents(const std::string& pathOrName, std::string* out) const;
    // "" when the file cannot be read.
    std::string getStringFromFile(const std::string& pathOrName) const;

    // The folder for saved data, created (with its parents) if missing. False when it
    // cannot be created; the previous folder is kept then.
    bool setWritablePath(const std::string& dir);
    // With a trailing '/'. Default "./".
    std::string getWritablePath() const { return writablePath_; }
    bool createDirectory(const std::string& dir) const;
    // Atomic replace (writeFileAtomic): a crash leaves the old or the new content.
    bool writeStringToFile(const std::string& data, const std::string& path) const;

    // True when a name is a plain relative path that stays inside its root.
    static bool isSafeRelativeName(const std::string& name);

    // Defaults again (tests).
    void reset();

private:
    friend struct CoreState;
    FileUtils() = default;
    void forgetAssets();
    const char* rootName() const;
    std::string lookUp(const std::string& name) const;

    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_ = "./";
    // Asset names to full paths ("" not found), for cachedRoot_.
    mutable std::unordered_map<std::string, std::string> resolved_;
    mutable std::string cachedRoot_;
    mutable unsigned generation_ = 0;
};

}  // namespace eng
