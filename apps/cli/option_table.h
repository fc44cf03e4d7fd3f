#pragma once
// The command line of our programs: one table of options gives both the parser
// (getopt_long) and the --help text, so the two cannot drift apart. Every
// valued option takes "--name VALUE" and "--name=VALUE"; --help, -h and
// --version are always there.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// A refused command line exits with this.
constexpr int kUsageExit = 2;

struct Option {
    std::string name;    // "data-dir", given as --data-dir
    std::string values;  // the values' names in --help: "DIR", or "USER GIFT" for two; empty: a flag
    std::string needs;   // what the values must be: "--NAME needs NEEDS" when one is missing or refused
    std::string help;    // what it does, one or more sentences (--help wraps them)
    // Receives the values (none for a flag; never an empty one). False refuses
    // them; a message put in *why is said instead of the "needs" one.
    std::function<bool(const std::vector<std::string>& values, std::string* why)> take;
};

// The common shapes: a flag that sets *on, one value checked by take, or any text.
Option Flag(std::string name, std::string help, bool* on);
Option Value(std::string name, std::string value, std::string needs, std::string help,
             std::function<bool(const std::string& value, std::string* why)> take);
Option Text(std::string name, std::string value, std::string needs, std::string help, std::string* out);

// A whole decimal number from low to high ("42", "-7"; not "4.2", "1e3", "").
bool ParseWhole(const std::string& text, int64_t low, int64_t high, int64_t* out);

struct Program {
    std::string name;                // "zombie-defence"
    std::vector<std::string> usage;  // the forms after the name, "[OPTION]..." for one
    std::string description;         // a paragraph after the usage lines
    // Variables the program reads, with what they do: an "Environment:" part of --help.
    std::vector<std::pair<std::string, std::string>> environment;
};

enum class Parsed { kRun, kHelp, kVersion, kRefused };

class OptionTable {
public:
    OptionTable(Program program, std::vector<Option> options);

    // Hands every option's values to its take, in command-line order. Stray
    // arguments, unknown options, a flag given a value and a missing or empty
    // value are refused: kRefused with a one-line reason in *error. --help and
    // --version win over the other options only once the whole line is read.
    Parsed parse(int argc, char** argv, std::string* error) const;

    // "Usage: NAME FORM", the description, the options and the environment,
    // laid out as help2man reads them.
    std::string help() const;
    // "NAME VERSION", the build's version.
    std::string version() const;
    // What a refused command line prints on standard error.
    std::string refusal(const std::string& error) const;

private:
    Program program_;
    std::vector<Option> options_;
};

}  // namespace cli
