#pragma once
// What every one of our programs does with --version and --help, checked on one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/program_run.h"

namespace zdtest {

// path runs the program called name; its refusals and help are that name's.
inline void ExpectVersionAndHelp(const std::string& path, const std::string& name, const std::string& version,
                                 const std::string& errPath) {
    const ProgramResult said = RunProgram(path + " --version", errPath);
    EXPECT_EQ(said.exitCode, 0) << name << said.err;
    EXPECT_EQ(said.out, std::vector<std::string>{name + " " + version});
    const ProgramResult help = RunProgram(path + " --help", errPath);
    EXPECT_EQ(help.exitCode, 0) << name << help.err;
    ASSERT_FALSE(help.out.empty()) << name;
    EXPECT_EQ(help.out[0].rfind("Usage: " + name + " ", 0), 0u) << help.out[0];
    // help2man and a terminal read it.
    for (const std::string& line : help.out) EXPECT_LE(line.size(), 79u) << name << ": " << line;
    const ProgramResult wrong = RunProgram(path + " --version=2", errPath);
    EXPECT_EQ(wrong.exitCode, 2) << name;
    EXPECT_EQ(wrong.err, name + ": --version takes no value\nTry '" + name + " --help' for the options.\n");
    EXPECT_TRUE(wrong.out.empty()) << name;
}

}  // namespace zdtest
