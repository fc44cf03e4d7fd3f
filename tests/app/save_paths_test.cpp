// Where --export-save writes and --import-save reads, and who may read the
// data folder: only a regular file or a new name is written (an existing file
// only with --force), only a regular file is read, and the store is its
// owner's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/persistence/store_fixture.h"

namespace {

namespace fs = std::filesystem;

// What is at a path, as far as a write through it could change it: its type,
// its bytes, a link's target and the bytes there, a device's numbers.
std::string Seen(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    const mode_t type = st.st_mode & S_IFMT;
    std::string seen = "type " + std::to_string(type) + " mode " + std::to_string(st.st_mode & 07777);
    if (S_ISLNK(st.st_mode)) {
        char buffer[4096];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        const std::string target(buffer, n > 0 ? static_cast<size_t>(n) : 0);
        seen += " to " + target + ": " + Seen((fs::path(path).parent_path() / target).string());
    } else if (S_ISREG(st.st_mode)) {
        seen += " bytes " + zdtest::ReadText(path);
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        seen += " device " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
    }
    return seen;
}

// The names in a folder, so nothing left beside a target goes unseen.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class SavePathsTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = MakeTempDir("save-paths");
        ASSERT_FALSE(root_.empty());
        data_ = root_ + "/data";
        targets_ = root_ + "/targets";
        fs::create_directories(targets_);
        ASSERT_EQ(Run("--headless --seconds 1 --data-dir " + data_).exitCode, 0);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Bounded: a program that opened a FIFO would wait for ever (exit 124).
    zdtest::ProgramResult Run(const std::string& args) {
        return zdtest::RunProgram(std::string("timeout 60 ") + ZD_PROGRAM + " " + args, root_ + "/stderr.txt");
    }

    zdtest::ProgramResult Export(const std::string& path, const std::string& more = "") {
        return Run("--export-save " + path + more + " --data-dir " + data_);
    }

    // A run that must be refused with one line, and change nothing at path or beside it.
    void ExpectRefused(const std::string& args, const std::string& path, const std::string& err) {
        const std::string before = Seen(path);
        const std::vector<std::string> names = Names(fs::path(path).parent_path());
        const zdtest::ProgramResult r = Run(args + " --data-dir " + data_);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.err, "zombie-defence: " + err + "\n") << args;
        EXPECT_TRUE(r.out.empty()) << args;
        EXPECT_EQ(Seen(path), before) << args;
        EXPECT_EQ(Names(fs::path(path).parent_path()), names) << args << ": something left beside it";
    }

    std::string root_, data_, targets_;
};

TEST_F(SavePathsTest, ExportWritesOnlyARegularFileOrANewName) {
    const std::string victim = targets_ + "/victim.txt";
    std::ofstream(victim) << "a file a link points at";
    const struct {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string reason;
    } cases[] = {
        {"link", [&](const std::string& p) { ASSERT_EQ(::symlink(victim.c_str(), p.c_str()), 0); },
         "Is a symbolic link"},
        {"dangling", [](const std::string& p) { ASSERT_EQ(::symlink("not-there.txt", p.c_str()), 0); },
         "Is a symbolic link"},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "Is a FIFO"},
        {"folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }, "Is a directory"},
        {"existing", [](const std::string& p) { std::ofstream(p) << "the player's own notes"; },
         "File exists (--force replaces it)"},
    };
    for (const auto& c : cases) {
        const std::string path = targets_ + "/" + c.name;
        c.make(path);
        ExpectRefused("--export-save " + path, path, "cannot write " + path + ": " + c.reason);
        // --force replaces a file, never what is not one.
        if (c.name != "existing")
            ExpectRefused("--export-save " + path + " --force", path, "cannot write " + path + ": " + c.reason);
    }
    EXPECT_EQ(zdtest::ReadText(victim), "a file a link points at");
    EXPECT_FALSE(fs::exists(targets_ + "/not-there.txt"));
}

TEST_F(SavePathsTest, ExportWritesANewNameWholeAndReplacesAFileOnlyWithForce) {
    const std::string fresh = targets_ + "/fresh.txt";
    const zdtest::ProgramResult r = Export(fresh);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = zdtest::ReadText(fresh);
    const std::vector<std::string> lines = zdtest::SplitLines(text);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "zombie-defence-save 1");
    EXPECT_EQ(lines.back().rfind("checksum ", 0), 0u) << "written whole, to its last line";
    EXPECT_EQ(Mode(fresh), 0600u) << "it holds the player's ids";
    ASSERT_EQ(Run("--import-save " + fresh + " --data-dir " + data_).exitCode, 0) << "a file the game takes back";

    // Longer than the export, so a write over it that did not truncate would show.
    const std::string old = targets_ + "/old.txt";
    std::ofstream(old) << std::string(text.size() * 2, 'x');
    ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
    const zdtest::ProgramResult forced = Export(old, " --force");
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(zdtest::ReadText(old), zdtest::ReadText(fresh)) << "replaced whole";
    EXPECT_EQ(Mode(old), 0600u);
    EXPECT_EQ(Names(targets_), (std::vector<std::string>{"fresh.txt", "old.txt"})) << "no temporary file left";
}

TEST_F(SavePathsTest, ImportReadsOnlyARegularFile) {
    fs::create_directories(targets_ + "/folder");
    ASSERT_EQ(::mkfifo((targets_ + "/fifo").c_str(), 0600), 0);
    const std::string dump = "--dump-records --headless --seconds 0 --clock 1700000000 --data-dir " + data_;
    const std::vector<std::string> before = Run(dump).out;
    const struct {
        std::string args, err;
    } cases[] = {
        {"--import-save " + targets_ + "/folder", "cannot read " + targets_ + "/folder: Is a directory"},
        // Never opened for reading, which would wait for a writer.
        {"--import-save " + targets_ + "/fifo", "cannot read " + targets_ + "/fifo: Is a FIFO"},
        {"--import-save " + targets_ + "/missing.txt",
         "cannot read " + targets_ + "/missing.txt: No such file or directory"},
        {"--headless --seconds 0 --force", "--force is for --export-save"},
    };
    for (const auto& c : cases) {
        const zdtest::ProgramResult r = Run(c.args + " --data-dir " + data_);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.err, "zombie-defence: " + c.err + "\n") << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    EXPECT_EQ(Run(dump).out, before) << "nothing imported";
}

// Root may make device nodes: a save must never land on one.
TEST_F(SavePathsTest, ADeviceIsNeitherWrittenNorRead) {
    const std::string device = targets_ + "/null";
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod is not allowed here: " << std::strerror(errno);
    ExpectRefused("--export-save " + device, device, "cannot write " + device + ": Is a device");
    ExpectRefused("--export-save " + device + " --force", device, "cannot write " + device + ": Is a device");
    ExpectRefused("--import-save " + device, device, "cannot read " + device + ": Is a device");
}

// The store holds the player's ids: a folder the game makes and every file in
// it are its owner's only; a folder the player made keeps the mode given it.
TEST_F(SavePathsTest, TheDataFolderIsTheOwnersAlone) {
    const std::string played = "--headless --seconds 30 --autoplay engaged --seed 3 --clock 1700000000 --data-dir ";
    const std::string made = root_ + "/made/by/game";
    const std::string given = root_ + "/given";
    ASSERT_TRUE(fs::create_directory(given));
    ASSERT_EQ(::chmod(given.c_str(), 0755), 0);
    for (const std::string& folder : {made, given}) {
        const zdtest::ProgramResult r = Run(played + folder);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Mode(folder), folder == made ? 0700u : 0755u) << folder;
        EXPECT_EQ(Mode(folder + "/settings.db"), 0600u) << folder;
        for (const std::string& name : Names(folder))
            EXPECT_EQ(Mode(folder + "/" + name) & 077, 0u) << folder << "/" << name << " is readable by others";
    }
    EXPECT_EQ(Mode(data_), 0700u) << "the fixture's folder, made by the game too";
}

}  // namespace
