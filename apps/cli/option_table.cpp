/*
 * Builds both a getopt_long parser and the help text from one list of options. parse() gives each
 * option a code made from its index, so the code getopt_long returns leads back to the Option,
 * whose values are gathered and handed to its take. help() walks the same list through Label, Wrap
 * and AddEntry. Parsing goes through getopt's process-wide variables (optind, optarg, optopt,
 * opterr), so two parses must not run at the same time.
 */
#include "apps/cli/option_table.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace cli {
namespace {

constexpr size_t kHelpWidth = 79;
// Caps the column where texts start, so one long label cannot squeeze them all: at least 79 - 30 =
// 49 characters stay for the text.
constexpr size_t kWidestColumn = 30;
// getopt_long's codes: 'h' for -h and --help, these for the rest.
constexpr int kVersionCode = 256;
// Option i gets 257 + i, above any character code, so it cannot be mistaken for 'h', ':' or '?'.
constexpr int kFirstCode = 257;

// Splits at white space, so blank text gives no words. parse() also counts an option's values with
// it: "USER GIFT" means two.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Text broken into lines of at most width characters (a longer word stands alone).
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : Words(text)) {
        // The 1 is the joining blank: at width 10, "hello" and "world" need 11 and are split.
        // Without the empty test, an overlong first word would push out an empty line.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// One value reads "--data-dir=DIR"; two read "--name USER GIFT", as only the first can follow an
// equals sign.
std::string Label(const Option& option) {
    const std::vector<std::string> values = Words(option.values);
    std::string label = "--" + option.name;
    if (values.size() == 1) return label + "=" + values[0];
    for (const std::string& value : values) label += " " + value;
    return label;
}

// "  LABEL   text..." with the text wrapped at column; a label too wide for
// the column has the text start on the next line.
void AddEntry(const std::string& label, const std::string& text, size_t column, std::string* out) {
    std::string line = "  " + label;
    const std::vector<std::string> lines = Wrap(text, kHelpWidth - column);
    // At least two blanks must part label and text: at column 30 a label of 26 characters still
    // fits, one of 27 gets its own line.
    if (line.size() + 2 > column && !lines.empty()) {
        *out += line + "\n";
        line.clear();
    }
    for (const std::string& part : lines) {
        // Only pads, never cuts: the line is either empty or a label already known to end before
        // the column.
        line.resize(column, ' ');
        *out += line + part + "\n";
        line.clear();
    }
    // Reached with something left only when the text is empty; the label is then printed alone.
    if (!line.empty()) *out += line + "\n";
}

}  // namespace

// Writes *on only when the flag is given, so the caller's initial value is the default. The
// pointer is kept in the option and must stay valid until parsing is over.
Option Flag(std::string name, std::string help, bool* on) {
    return {std::move(name), "", "", std::move(help), [on](const std::vector<std::string>&, std::string*) {
                *on = true;
                return true;
            }};
}

Option Value(std::string name, std::string value, std::string needs, std::string help,
             std::function<bool(const std::string& value, std::string* why)> take) {
    return {std::move(name), std::move(value), std::move(needs), std::move(help),
            [take = std::move(take)](const std::vector<std::string>& values, std::string* why) {
                // parse() passes as many values as the option names, so values[0] exists as long
                // as the value name is not blank.
                return take(values[0], why);
            }};
}

Option Text(std::string name, std::string value, std::string needs, std::string help, std::string* out) {
    return Value(std::move(name), std::move(value), std::move(needs), std::move(help),
                 [out](const std::string& text, std::string*) {
                     *out = text;
                     return true;
                 });
}

bool ParseWhole(const std::string& text, int64_t low, int64_t high, int64_t* out) {
    // strtoll would also take leading blanks.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '+'))
        return false;
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old error would
    // refuse a good number. "4.2" fails because end stops at the point, a lone "-" because nothing
    // was read; *out then keeps its old value.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < low || value > high) return false;
    *out = static_cast<int64_t>(value);
    return true;
}

OptionTable::OptionTable(Program program, std::vector<Option> options)
    : program_(std::move(program)), options_(std::move(options)) {}

Parsed OptionTable::parse(int argc, char** argv, std::string* error) const {
    auto refuse = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return Parsed::kRefused;
    };
    // The rows point into the names held by options_, which stays unchanged while parse() runs.
    // The row of nulls added last ends the table, both for getopt_long and for the candidate
    // search below.
    std::vector<option> table;
    for (size_t i = 0; i < options_.size(); ++i)
        table.push_back({options_[i].name.c_str(), options_[i].values.empty() ? no_argument : required_argument,
                         nullptr, kFirstCode + static_cast<int>(i)});
    table.push_back({"help", no_argument, nullptr, 'h'});
    table.push_back({"version", no_argument, nullptr, kVersionCode});
    table.push_back({nullptr, 0, nullptr, 0});
    auto entry = [&](int code) -> const Option* {
        // 'h' and 256 give a negative index and so no option; 257 gives the first one.
        const int i = code - kFirstCode;
        return i >= 0 && i < static_cast<int>(options_.size()) ? &options_[i] : nullptr;
    };

    bool help = false, version = false;
    // Keeps getopt from printing its own messages; the reasons go back through *error instead.
    opterr = 0;
    optind = 0;  // 0, not 1: getopt forgets any earlier command line too
    // "+": stop at the first stray argument, which is refused; ":": a missing value is told apart.
    for (int code; (code = getopt_long(argc, argv, "+:h", table.data(), nullptr)) != -1;) {
        if (code == 'h') {
            help = true;
        } else if (code == kVersionCode) {
            version = true;
        } else if (code == ':') {
            const Option* option = entry(optopt);
            return refuse(option != nullptr ? "--" + option->name + " needs " + option->needs
                                            : "an option needs a value");
        } else if (code == '?') {
            if (const Option* option = entry(optopt)) return refuse("--" + option->name + " takes no value");
            if (optopt == 'h') return refuse("--help takes no value");
            if (optopt == kVersionCode) return refuse("--version takes no value");
            if (optopt != 0) return refuse(std::string("unknown option: -") + static_cast<char>(optopt));
            // With optopt at 0 the fault is a long name that is unknown or ambiguous. getopt has
            // already stepped past it, hence optind - 1, and any "=VALUE" is cut off before names
            // are compared.
            std::string given = argv[optind - 1];
            given = given.substr(0, given.find('='));
            // getopt takes a unique abbreviation; one that is not unique says so.
            std::string candidates;
            for (const option* o = table.data(); o->name != nullptr; ++o) {
                if (std::string("--") + o->name != given && (std::string("--") + o->name).rfind(given, 0) == 0)
                    candidates += std::string(candidates.empty() ? "" : ", ") + "--" + o->name;
            }
            // "--data" lists both --data-dir and --data-file if the table has them. A given text
            // of just "--" would be a prefix of all names, so it is called unknown instead.
            if (given.size() > 2 && !candidates.empty())
                return refuse("ambiguous option: " + given + " (" + candidates + ")");
            return refuse("unknown option: " + given);
        } else if (const Option* option = entry(code)) {
            // For two values, "--name=A B" brings A in optarg and B from argv. Moving optind on
            // makes getopt resume after B; a following argument is taken as a value even if it
            // starts with dashes.
            std::vector<std::string> values;
            if (optarg != nullptr) values.push_back(optarg);
            // The values after the first follow as arguments of their own.
            const size_t wanted = Words(option->values).size();
            while (values.size() < wanted && optind < argc) values.push_back(argv[optind++]);
            const std::string needs = "--" + option->name + " needs " + option->needs;
            if (values.size() < wanted) return refuse(needs);
            for (const std::string& value : values) {
                if (value.empty()) return refuse(needs);
            }
            std::string why;
            // Takes run as the line is read, so those of earlier options have already had their
            // effect when a later argument is refused.
            if (!option->take(values, &why)) return refuse(why.empty() ? needs : why);
        }
    }
    if (optind < argc) return refuse(std::string("stray argument: ") + argv[optind] + " (options start with --)");
    if (help) return Parsed::kHelp;
    if (version) return Parsed::kVersion;
    return Parsed::kRun;
}

std::string OptionTable::help() const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Option& option : options_) entries.emplace_back(Label(option), option.help);
    // A variable's name too wide for the column starts its text on the next line.
    size_t widest = std::string("-h, --help").size();
    for (const auto& [label, text] : entries) widest = std::max(widest, label.size());
    // The 4 is the indent of two and the gap of two: a widest label of 10 puts the texts at column
    // 14, one of 40 at the cap of 30.
    const size_t column = std::min(widest + 4, kWidestColumn);

    std::string out;
    for (size_t i = 0; i < program_.usage.size(); ++i)
        out += (i == 0 ? "Usage: " : "  or:  ") + program_.name + " " + program_.usage[i] + "\n";
    for (const std::string& line : Wrap(program_.description, kHelpWidth)) out += line + "\n";
    out += "\nOptions:\n";
    for (const auto& [label, text] : entries) AddEntry(label, text, column, &out);
    AddEntry("-h, --help", "print this help and exit", column, &out);
    AddEntry("--version", "print the version and exit", column, &out);
    if (!program_.environment.empty()) {
        out += "\nEnvironment:\n";
        for (const auto& [name, text] : program_.environment) AddEntry(name, text, column, &out);
    }
    return out;
}

std::string OptionTable::version() const { return program_.name + " " + ZD_VERSION + "\n"; }

std::string OptionTable::refusal(const std::string& error) const {
    return program_.name + ": " + error + "\nTry '" + program_.name + " --help' for the options.\n";
}

}  // namespace cli
