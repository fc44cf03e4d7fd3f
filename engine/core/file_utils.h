#pragma once
// Files: the read-only asset tree and the writable data folder.
//
// The asset root is $ZD_ASSETS when set, else the folder the program set, else
// "assets". Asset names are relative ("hd" search paths are tried first); names that
// climb out of the root ("..") are refused.
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    void setAssetRoot(const std::string& dir) { assetRoot_ = dir; }
    std::string getAssetRoot() const;

    void setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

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
    FileUtils() = default;
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_ = "./";
};

}  // namespace eng
