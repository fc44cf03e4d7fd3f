#pragma once
// Small file helpers for data the game must not lose.
#include <string>
#include <vector>

namespace eng {

// Writes the whole text to path through a temporary file, synced and renamed
// into place: a crash leaves either the old file or the new one. Creates the
// folder if needed. False on failure, the old file then untouched, with the
// reason in *error ("Permission denied"), or logged when error is null.
bool writeFileAtomic(const std::string& path, const std::string& data, std::string* error = nullptr);

// What writeRegularFile does with a regular file already at the path.
enum class Existing { kRefuse, kReplace };

// For a file the player names (a save export): writes a new file, readable by
// its owner only, beside path and renames it into place, so the old file is
// replaced whole or not at all. Only a regular file or a new name is written:
// a symbolic link (even to a file), a FIFO, a device, a folder or a socket is
// refused ("Is a FIFO"), and an existing file too unless existing is kReplace
// ("File exists"); nothing at the path is then changed. Creates the folder if
// needed. The reason goes to *error, or is logged when error is null.
bool writeRegularFile(const std::string& path, const std::string& data, Existing existing,
                      std::string* error = nullptr);

// Creates the folder that will hold path, if missing. False (logged) on failure.
bool ensureFolderFor(const std::string& path);

// Reads a whole file. False when it cannot be read (nothing is logged), a folder
// included, with the reason in *error when given ("No such file or directory").
bool readFile(const std::string& path, std::string* data, std::string* error = nullptr);

// readFile for a file the player names (a save import): anything but a
// regular file, or a link to one, is refused before it is opened ("Is a FIFO",
// "Is a directory"), so nothing waits for a writer that never comes.
bool readRegularFile(const std::string& path, std::string* data, std::string* error = nullptr);

// A name for a copy kept beside a file: base + "-YYYYMMDD-HHMMSS" (UTC now),
// then "-2", "-3"... until neither that name nor that name plus any of the
// suffixes is taken, so a new copy never lands on an earlier one.
std::string unusedStampedName(const std::string& base, const std::vector<std::string>& suffixes = {});

}  // namespace eng
