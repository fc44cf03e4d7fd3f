// The command line: the shared option table, the game's options on it, the
// server address check, the language from the locale, and both programs run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cli/option_table.h"
#include "apps/zombie-defence/game_session.h"
#include "tests/app/program_options.h"
#include "tests/app/program_run.h"
#include "tests/engine_services/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Builds a main-style argument array that borrows the characters of args. The strings must outlive
// the result and the vector must not change meanwhile, which is why it takes a pointer to the
// caller's own copy.
std::vector<char*> Argv(std::vector<std::string>* args) {
    std::vector<char*> argv;
    for (auto& a : *args) argv.push_back(a.data());
    // The closing null matches what main receives. It is not an argument, so callers pass
    // args.size() as the count and not argv.size().
    argv.push_back(nullptr);
    return argv;
}

// A small table with every shape of option.
struct Seen {
    bool fast = false, silent = false;
    int64_t size = 0;
    std::string name, first, second;
};

// The table's options write through the seen pointer while parsing, so the Seen object must live
// at least as long as the table is used.
cli::OptionTable SmallTable(Seen* seen) {
    cli::Program program{"prog", {"[OPTION]..."}, "Does little.", {{"PROG_HOME", "where it lives"}}};
    return cli::OptionTable(
        program,
        {cli::Flag("fast", "go fast", &seen->fast), cli::Flag("silent", "say nothing", &seen->silent),
         cli::Value("size", "N", "a size from 1 to 10", "how big",
                    [seen](const std::string& text, std::string* why) {
                        // A callback can give its own reason. For "7" the text set here makes why
                        // non-empty, the return is false and this message is reported; for "11"
                        // why stays empty, ParseWhole refuses and the general "--size needs ..."
                        // message is used.
                        if (text == "7") *why = "--size: 7 is taken";
                        return why->empty() && cli::ParseWhole(text, 1, 10, &seen->size);
                    }),
         cli::Text("name", "NAME", "a name", "what it is called", &seen->name),
         {"pair", "A B", "two words", "a pair of words, which is a longer text than fits on one line of the help "
                                      "so that it has to be wrapped onto the next one",
          [seen](const std::vector<std::string>& values, std::string*) {
              // Reads two values without checking the count, relying on the table to pass as many
              // as "A B" names. It accepts whatever it is given, so the refusals of a missing or
              // empty word tested below come from the table.
              seen->first = values[0];
              seen->second = values[1];
              return true;
          }}});
}

// Runs each command line through a new table and compares the outcome, the whole error text and,
// where given, the fields that were set. Later values win, as in --size=3 followed by --size 4.
// Help is reported only after the rest of the line has been read, so --help --nope is still
// refused.
TEST(OptionTableTest, ValuesComeAfterASpaceOrAnEqualsSignAndEverythingElseIsRefused) {
    struct Case {
        std::vector<std::string> args;
        cli::Parsed outcome;
        std::string error;  // the whole message, for a refusal
        std::function<bool(const Seen&)> check;
    };
    // Each of these builds a check that remembers the expected value, so a row can say size(3)
    // instead of spelling out a lambda.
    const auto size = [](int64_t n) { return [n](const Seen& s) { return s.size == n; }; };
    const auto name = [](const char* n) { return [n](const Seen& s) { return s.name == n; }; };
    const auto pair = [](const Seen& s) { return s.first == "a" && s.second == "b"; };
    using P = cli::Parsed;
    const std::vector<Case> cases = {
        {{}, P::kRun, "", [](const Seen& s) { return !s.fast && s.size == 0; }},
        {{"--size", "3"}, P::kRun, "", size(3)},
        {{"--size=3"}, P::kRun, "", size(3)},
        {{"--size=3", "--size", "4"}, P::kRun, "", size(4)},
        {{"--size"}, P::kRefused, "--size needs a size from 1 to 10", nullptr},
        {{"--size="}, P::kRefused, "--size needs a size from 1 to 10", nullptr},
        {{"--size", ""}, P::kRefused, "--size needs a size from 1 to 10", nullptr},
        {{"--size=11"}, P::kRefused, "--size needs a size from 1 to 10", nullptr},
        {{"--size", " 3"}, P::kRefused, "--size needs a size from 1 to 10", nullptr},
        {{"--size=7"}, P::kRefused, "--size: 7 is taken", nullptr},
        // A value may start with a dash: it belongs to the option before it.
        {{"--name", "-x"}, P::kRun, "", name("-x")},
        {{"--name", "--fast"}, P::kRun, "", name("--fast")},
        {{"--name=a=b"}, P::kRun, "", name("a=b")},
        {{"--fast"}, P::kRun, "", [](const Seen& s) { return s.fast && !s.silent; }},
        {{"--fast=1"}, P::kRefused, "--fast takes no value", nullptr},
        {{"--fast="}, P::kRefused, "--fast takes no value", nullptr},
        {{"--fast", "1"}, P::kRefused, "stray argument: 1 (options start with --)", nullptr},
        {{"fast"}, P::kRefused, "stray argument: fast (options start with --)", nullptr},
        {{"--", "--fast"}, P::kRefused, "stray argument: --fast (options start with --)", nullptr},
        {{"--nope"}, P::kRefused, "unknown option: --nope", nullptr},
        {{"--nope=3"}, P::kRefused, "unknown option: --nope", nullptr},
        {{"-q"}, P::kRefused, "unknown option: -q", nullptr},
        {{"-fast"}, P::kRefused, "unknown option: -f", nullptr},
        // getopt's abbreviations: a unique one is the option, another is named.
        {{"--fa"}, P::kRun, "", [](const Seen& s) { return s.fast; }},
        {{"--si", "3"}, P::kRefused, "ambiguous option: --si (--silent, --size)", nullptr},
        {{"--pair", "a", "b"}, P::kRun, "", pair},
        {{"--pair=a", "b"}, P::kRun, "", pair},
        {{"--pair", "a"}, P::kRefused, "--pair needs two words", nullptr},
        {{"--pair", "a", ""}, P::kRefused, "--pair needs two words", nullptr},
        {{"--help"}, P::kHelp, "", nullptr},
        {{"-h", "--size=2"}, P::kHelp, "", nullptr},
        {{"--version"}, P::kVersion, "", nullptr},
        {{"--help", "--version"}, P::kHelp, "", nullptr},
        {{"--help", "--nope"}, P::kRefused, "unknown option: --nope", nullptr},
        {{"--help=1"}, P::kRefused, "--help takes no value", nullptr},
        {{"--version=1"}, P::kRefused, "--version takes no value", nullptr},
    };
    for (const Case& c : cases) {
        // Copied because the program name is added and Argv needs strings it can point into
        // without const.
        std::vector<std::string> args = c.args;
        // Has to happen before Argv is called: inserting moves the strings, and pointers taken
        // earlier would no longer be valid.
        args.insert(args.begin(), "prog");
        std::vector<char*> argv = Argv(&args);
        // New for each case, so an option set by one row cannot make another row pass.
        Seen seen;
        std::string error;
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(SmallTable(&seen).parse(static_cast<int>(args.size()), argv.data(), &error), c.outcome) << shown;
        // Runs, help and version must leave the error empty too, since those rows carry an empty
        // text.
        EXPECT_EQ(error, c.error) << shown;
        // Rows for refusals, help and version have no check, and calling an empty std::function
        // would throw.
        if (c.check) {
            EXPECT_TRUE(c.check(seen)) << shown;
        }
    }
}

// Reads the help text back the way a tool would: split into lines, then into labels and
// descriptions by the gap of at least two spaces between them. It also pins the line width, the
// wrapping, the section headings and the version and refusal texts.
TEST(OptionTableTest, TheHelpIsLaidOutAsHelp2manReadsIt) {
    Seen seen;
    const cli::OptionTable table = SmallTable(&seen);
    std::istringstream help(table.help());
    std::vector<std::string> lines;
    for (std::string line; std::getline(help, line);) lines.push_back(line);
    // Stops here when the help is too short, since the next checks index into lines.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Usage: prog [OPTION]...");
    EXPECT_EQ(lines[1], "Does little.");
    std::map<std::string, std::string> entries;  // label: the text on its line
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 79u) << line;
        // Starts at 2 to step over the indent, so the hit is the gap after the label. In "  --fast
        // go fast" the gap is at 8, which makes the label the six characters from 2, "--fast".
        // Single spaces, as in "--pair A B", stay inside the label.
        const size_t gap = line.find("  ", 2);
        // Only lines that begin with two spaces and a dash are entries; wrapped lines and headings
        // are passed over. rfind with position 0 can match only at the start, which makes it a
        // prefix test.
        if (line.rfind("  -", 0) == 0 && gap != std::string::npos)
            entries[line.substr(2, gap - 2)] = line.substr(line.find_first_not_of(' ', gap));
    }
    // Asking for a missing label with [] yields an empty string, so an option absent from the help
    // fails its comparison without ending the test.
    EXPECT_EQ(entries["--fast"], "go fast");
    EXPECT_EQ(entries["--size=N"], "how big");
    EXPECT_EQ(entries["--name=NAME"], "what it is called");
    EXPECT_EQ(entries["-h, --help"], "print this help and exit");
    EXPECT_EQ(entries["--version"], "print the version and exit");
    // Compares only the beginning, because the rest of this text is wrapped onto further lines.
    EXPECT_EQ(entries["--pair A B"].rfind("a pair of words", 0), 0u);
    // The wrapped rest of a text starts at the column of its first line.
    const auto pairLine = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("  --pair", 0) == 0;
    });
    ASSERT_NE(pairLine + 1, lines.end());
    // The column of the first word on the following line must equal the column where the
    // description starts on the option's own line.
    EXPECT_EQ((pairLine + 1)->find_first_not_of(' '), pairLine->find("a pair"));
    // The newline in front requires the heading to stand at the start of a line, and not merely to
    // occur somewhere in a description.
    EXPECT_NE(table.help().find("\nOptions:\n"), std::string::npos);
    EXPECT_NE(table.help().find("\nEnvironment:\n  PROG_HOME"), std::string::npos);
    EXPECT_EQ(table.version(), std::string("prog ") + ZD_EXPECTED_VERSION + "\n");
    // A refusal is the program name and the reason on one line, then a pointer to --help. parse
    // itself reports only the reason, as the table of cases above shows.
    EXPECT_EQ(table.refusal("unknown option: --x"), "prog: unknown option: --x\nTry 'prog --help' for the options.\n");
}

// Uses the range -5 to 10, with both ends accepted and their neighbours -6 and 11 refused. Blanks,
// fractions, exponents and hexadecimal are refused because the whole text has to be a decimal
// number. The twenty nines do not fit in 64 bits and must be refused instead of wrapping round.
TEST(OptionTableTest, WholeNumbersAreWholeAndInRange) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    const Case cases[] = {{"0", true, 0},         {"-5", true, -5},     {"+5", true, 5},      {"10", true, 10},
                          {"11", false, 0},       {"-6", false, 0},     {"", false, 0},       {" 1", false, 0},
                          {"1 ", false, 0},       {"1.0", false, 0},    {"1e1", false, 0},    {"0x5", false, 0},
                          {"99999999999999999999", false, 0}};
    for (const Case& c : cases) {
        // A marker outside the range: when the text is refused the output must still hold it, so
        // callers keep their previous value.
        int64_t out = 12345;
        EXPECT_EQ(cli::ParseWhole(c.text, -5, 10, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.value : 12345) << c.text;
    }
}

// Takes args by value, so adding the program name does not alter the caller's list. The pointers
// in argv are valid until this function returns.
bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
    args.insert(args.begin(), "zombie-defence");
    std::vector<char*> argv = Argv(&args);
    return ParseOptions(static_cast<int>(args.size()), argv.data(), options, error);
}

// Every valued option of the game, given both ways, lands in the same field.
TEST(GameOptionsTest, EveryValuedOptionTakesBothForms) {
    struct Case {
        const char* name;
        const char* value;
        std::function<std::string(const Options&)> field;
    };
    // Turns a pointer to a double member into a reader that gives text, so fields of different
    // types can share one column. 2.5 reads as "2.500000", which is fine because both sides of a
    // comparison are formatted the same way.
    const auto number = [](double Options::*f) {
        return [f](const Options& o) { return std::to_string(o.*f); };
    };
    const auto text = [](std::string Options::*f) { return [f](const Options& o) { return o.*f; }; };
    // Each value has to differ from the field's default, or the "changed nothing" check below
    // would fail. For seed and clock an unset field reads as 0, so 0 would not do there.
    const std::vector<Case> cases = {
        {"seconds", "2.5", number(&Options::seconds)},
        {"speed", "4", number(&Options::speed)},
        {"seed", "42", [](const Options& o) { return std::to_string(o.seed.value_or(0)); }},
        {"clock", "1700000000", [](const Options& o) { return std::to_string(o.clock.value_or(0)); }},
        {"data-dir", "/tmp/x", text(&Options::dataDir)},
        {"lang", "ko-KR", text(&Options::lang)},
        {"country", "KR", text(&Options::country)},
        {"script", "s.txt", text(&Options::scriptPath)},
        {"screenshot", "a.png", text(&Options::screenshotPath)},
        {"autoplay", "greedy", text(&Options::autoplay)},
        {"report", "r.csv", text(&Options::reportPath)},
        {"server", "https://zd.example.com/", text(&Options::server)},
        {"server-ca", "ca.pem", text(&Options::serverCa)},
        {"host-faults", "cloud,no-video", text(&Options::hostFaults)},
        {"export-save", "out.txt", text(&Options::exportSavePath)},
        {"import-save", "in.txt", text(&Options::importSavePath)},
    };
    for (const Case& c : cases) {
        const std::string option = std::string("--") + c.name;
        // Two separate objects, so the second form cannot pass on what the first one stored.
        Options spaced, joined;
        std::string error;
        ASSERT_TRUE(Parse({option, c.value}, &spaced, &error)) << option << ": " << error;
        ASSERT_TRUE(Parse({option + "=" + c.value}, &joined, &error)) << option << ": " << error;
        EXPECT_EQ(c.field(spaced), c.field(joined)) << option;
        // Without this, an option that is accepted but stored nowhere would pass, as both forms
        // would then read the same default.
        EXPECT_NE(c.field(spaced), c.field(Options{})) << option << " changed nothing";
        // The table and its help are one: each option is in --help.
        EXPECT_NE(UsageText().find("  " + option + "="), std::string::npos) << option;
    }
    Options o;
    std::string error;
    ASSERT_TRUE(Parse({"--fullscreen"}, &o, &error)) << error;
    EXPECT_TRUE(o.fullscreen);
    ASSERT_TRUE(Parse({"--version"}, &o, &error)) << error;
    EXPECT_TRUE(o.version);
    // Asking for the version must not set the help flag along with it.
    EXPECT_FALSE(o.help);
}

// Pins the exact messages for values just outside their limits, unknown words, missing values and
// flags given a value. 4294967296 is one more than the largest seed, and 1e8 is read as a number
// but lies above the limit of 10000000.
TEST(GameOptionsTest, ARefusalSaysWhatTheOptionNeeds) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--seconds", "-1"}, "--seconds needs a number of seconds from 0 to 10000000"},
        {{"--seconds=1e8"}, "--seconds needs a number of seconds from 0 to 10000000"},
        {{"--speed=0"}, "--speed needs a factor above 0 and at most 1000"},
        {{"--seed=1.5"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--clock=-1"}, "--clock needs whole seconds since the epoch, from 0 (1970) to 253402300799 (the end of 9999)"},
        {{"--autoplay=lazy"}, "--autoplay needs idle, greedy or engaged"},
        {{"--report="}, "--report needs a file name"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--host-faults=wifi"},
         "--host-faults: unknown host fault \"wifi\" (sign-in, no-video, video-closed, cloud)"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--headless", "--dump-scene=1"}, "--dump-scene takes no value"},
        {{"--full-screen"}, "unknown option: --full-screen"},
        {{"--headless", "60"}, "stray argument: 60 (options start with --)"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, &o, &error)) << c.args[0];
        // Compares the whole text, so a change to a limit or to the list of host faults has to be
        // made in this table as well.
        EXPECT_EQ(error, c.error);
    }
}

// Checks the address at the edges of the port range, where 1 and 65535 are accepted but 0 and
// 65536 are not. It also covers IPv6 addresses in brackets and hosts containing a space or a
// backslash.
TEST(GameOptionsTest, TheServerAddressIsOneLibcurlReadsWithAPortInRange) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1:99999", false}, {"http://127.0.0.1:65536/", false}, {"http://127.0.0.1:0/", false},
        {"http://127.0.0.1:8x/", false},   {"http://[::1]:-1/", false},        {"https://exa mple.com/", false},
        {"https://[::1/", false},          {"https://ex\\ample.com/", false},  {"http://127.0.0.1:65535", true},
        {"http://127.0.0.1:1/", true},     {"https://games.example.com:8443/zd", true},
        {"http://[::1]:9000/", true},
    };
    for (const auto& [address, good] : cases) {
        Options o;
        // Sets the field directly and passes null as the second argument, so the address can only
        // come from the option.
        o.server = address;
        std::string error;
        EXPECT_EQ(ChooseServer(&o, nullptr, &error), good) << address << ": " << error;
        if (!good) {
            // The message must begin with the option's name and repeat the address, so a user sees
            // which setting was refused and what was read.
            EXPECT_EQ(error.rfind("--server: ", 0), 0u) << error;
            EXPECT_NE(error.find(address), std::string::npos) << error;
        }
    }
    Options o;
    std::string error;
    // Here the option is left alone and the address comes in as the second argument. The message
    // must then begin with the variable's name instead of --server.
    ASSERT_FALSE(ChooseServer(&o, "http://127.0.0.1:99999", &error));
    EXPECT_EQ(error.rfind(std::string(kServerEnv) + ": port", 0), 0u) << error;
}

// Sets the locale's variables for one test; null unsets one. Put back after.
class LocaleEnvironment {
public:
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // Copies the text, since the pointer from getenv may no longer be valid after a later
            // setenv. An empty optional keeps a variable that was unset apart from one set to an
            // empty string.
            saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    // Runs however the test ends, a failed assertion included, and unsets the variables that were
    // unset at the start.
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) Set(name.c_str(), value ? value->c_str() : nullptr);
    }
    void Set(const char* name, const char* value) {
        // The final 1 lets setenv replace an existing value; with 0 the second case in a loop
        // would still see the first one's.
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Only the variables named here are saved and restored. A test that passes another name to Set
    // would leave its change behind for later tests.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The order is LC_ALL, LC_MESSAGES, LANG, and the first one with text decides alone. Its language
// is the part before the underscore, dot or at sign in lower case, so "EN_us" gives "en". C, POSIX
// and text that is no language code, such as a path, give an empty result and do not move on to
// the next variable.
TEST(GameOptionsTest, TheLanguageComesFromTheFirstLocaleVariableSet) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        std::string language;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ko_KR.UTF-8", "ko"},
        {nullptr, nullptr, "ko", "ko"},
        {nullptr, nullptr, "de_DE@euro", "de"},
        {nullptr, nullptr, "EN_us", "en"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "C", ""},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, "POSIX", ""},
        {nullptr, nullptr, "../strings/x", ""},
        {"", "", "ko_KR.UTF-8", "ko"},  // set but empty counts as unset
        {"en_GB.UTF-8", "de_DE", "ko_KR.UTF-8", "en"},
        {nullptr, "de_DE", "ko_KR.UTF-8", "de"},
        {"C", nullptr, "ko_KR.UTF-8", ""},  // C in LC_ALL is the language asked for
    };
    LocaleEnvironment environment;
    for (const Case& c : cases) {
        // Each case sets or unsets the three variables, so nothing carries over from the row
        // before or from the machine running the test.
        environment.Set("LC_ALL", c.all);
        environment.Set("LC_MESSAGES", c.messages);
        environment.Set("LANG", c.lang);
        EXPECT_EQ(LanguageFromEnvironment(), c.language)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

// The programs themselves.
class ProgramOptionsTest : public testing::Test {
protected:
    // environment: "NAME=value " settings for the program, or "".
    zdtest::ProgramResult Run(const std::string& args, const std::string& environment = "") {
        // The settings are joined directly to the program's path, which is why they have to end in
        // a space. The error output goes to a file in this test's own folder.
        return zdtest::RunProgram(environment + ZD_PROGRAM + " " + args, dir_.path("stderr.txt"));
    }
    zdtest::TempDir dir_;
};

TEST_F(ProgramOptionsTest, TheGameSaysItsVersionAndItsHelp) {
    zdtest::ExpectVersionAndHelp(ZD_PROGRAM, "zombie-defence", ZD_EXPECTED_VERSION, dir_.path("stderr.txt"));
}

// Runs the program with a port above 65535 in both option forms. It must end with code 2 and a
// message that names the option and the address, print nothing on standard output and leave the
// data folder uncreated.
TEST_F(ProgramOptionsTest, AServerAddressWithABadPortStopsTheGameAtOnce) {
    // Only names the folder. The test does not create it, so its existence after the run would
    // mean the program had got as far as writing.
    const std::string data = dir_.path("data");
    for (const std::string args : {"--server http://127.0.0.1:99999", "--server=http://127.0.0.1:99999"}) {
        const zdtest::ProgramResult r = Run("--headless --seconds 1 --data-dir " + data + " " + args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(r.err.rfind("zombie-defence: --server: port number", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("http://127.0.0.1:99999"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(fs::exists(data)) << "refused before anything is written";
    }
}

// The scene's texts, in the order the dump shows them.
std::vector<std::string> Texts(const std::vector<std::string>& scene) {
    std::vector<std::string> texts;
    for (const std::string& line : scene) {
        const size_t at = line.find(" text=\"");
        // The 7 is the length of the searched piece, from the leading space to the opening quote.
        // The rest of the line is kept, closing quote included: a line ending in text="Go" yields
        // Go". That does no harm, as the lists are only compared with each other or searched for
        // letters.
        if (at != std::string::npos) texts.push_back(line.substr(at + 7));
    }
    return texts;
}

// Plays the same game four times and compares the texts on screen: Korean from the locale must
// match Korean from --lang, and English from a C locale must match --lang en given against a
// Korean locale.
TEST_F(ProgramOptionsTest, TheLocalesLanguageIsPlayedWhenNoLanguageIsGiven) {
    // A fixed seed and clock make the runs comparable, and each run gets its own data folder so
    // that no save from one reaches the next.
    const std::string run = "--headless --seconds 60 --seed 1 --clock 1700000000 --dump-scene --data-dir ";
    // Emptied because either variable would win over LANG if the machine running the test had it
    // set; an empty value counts as unset.
    const std::string unset = "LC_ALL= LC_MESSAGES= ";
    const zdtest::ProgramResult fromLocale = Run(run + dir_.path("a"), unset + "LANG=ko_KR.UTF-8 ");
    const zdtest::ProgramResult asked = Run(run + dir_.path("b") + " --lang ko", unset + "LANG= ");
    const zdtest::ProgramResult english = Run(run + dir_.path("c"), unset + "LANG=C.UTF-8 ");
    // --lang wins over the locale.
    const zdtest::ProgramResult overridden =
        Run(run + dir_.path("d") + " --lang en", "LC_ALL=ko_KR.UTF-8 ");
    // All four must succeed before their texts are compared, or a failed run would be reported as
    // a language difference.
    for (const auto* r : {&fromLocale, &asked, &english, &overridden}) ASSERT_EQ(r->exitCode, 0) << r->err;
    const std::vector<std::string> korean = Texts(fromLocale.out);
    // Two empty lists would be equal, so the comparison below means something only when there are
    // texts.
    ASSERT_FALSE(korean.empty());
    EXPECT_EQ(korean, Texts(asked.out));
    EXPECT_EQ(Texts(english.out), Texts(overridden.out));
    EXPECT_NE(korean, Texts(english.out));
    // Hangul syllables are U+AC00..U+D7A3: in UTF-8 their first byte is 0xEA to 0xED.
    const auto hangul = [](const std::vector<std::string>& texts) {
        for (const std::string& t : texts) {
            // Read as unsigned, because where char is signed a byte such as 0xEA is negative and
            // the range test would never hold. U+D55C, for instance, is the bytes ED 95 9C and
            // matches on the first; later bytes of a character lie between 0x80 and 0xBF and
            // cannot match.
            for (unsigned char c : t) {
                if (c >= 0xEA && c <= 0xED) return true;
            }
        }
        return false;
    };
    // Being different from English is not enough to show that the texts are Korean, so the script
    // itself is checked, and its absence from the English run as well.
    EXPECT_TRUE(hangul(korean));
    EXPECT_FALSE(hangul(Texts(english.out)));
}

}  // namespace
