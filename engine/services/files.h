#pragma once
// Small file helpers for data the game must not lose.
#include <string>
#include <vector>

namespace eng {

// Writes the whole text to path through a temporary file, synced and renamed
// into place: a crash leaves either the old file or the new one. Creates the
// folder if needed. False (logged) on failure; the old file is then untouched.
bool writeFileAtomic(const std::string& path, const std::string& data);

// Creates the folder that will hold path, if missing. False (logged) on failure.
bool ensureFolderFor(const std::string& path);

// Reads a whole file. False when it cannot be read (a missing file is not logged).
bool readFile(const std::string& path, std::string* data);

// A name for a copy kept beside a file: base + "-YYYYMMDD-HHMMSS" (UTC now),
// then "-2", "-3"... until neither that name nor that name plus any of the
// suffixes is taken, so a new copy never lands on an earlier one.
std::string unusedStampedName(const std::string& base, const std::vector<std::string>& suffixes = {});

}  // namespace eng
