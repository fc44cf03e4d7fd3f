#pragma once
// Where the game's pictures, sounds, texts and fonts are, and whether they are all there.
#include <string>
#include <vector>

// The folders searched for the assets, in order: $ZD_ASSETS when set (it wins
// everywhere, as the engine's file lookup has it), the installed one beside the
// program (<program>/../share/zombie-defence), then the source tree the program
// was built from (a developer's run).
std::vector<std::string> AssetRootCandidates();

// The first candidate that is a folder; "" when none is.
std::string FindAssetRoot();

// The files under ROOT the game cannot play without that are missing, relative
// to ROOT, at most LIMIT of them: the lists under names/, every picture and sound
// they name, the picture manifest, the texts of each language and the font map.
std::vector<std::string> MissingAssets(const std::string& root, size_t limit);

// Empty when ROOT is complete; else what the player is told: the folder, what
// it lacks, and how to mend it.
std::string AssetProblem(const std::string& root);
