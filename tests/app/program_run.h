#pragma once
// Runs one of our programs as a child process and collects what it printed.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zdtest {

struct ProgramResult {
    int exitCode = -1;
    std::vector<std::string> out;  // standard output, line by line
    std::string err;               // standard error
};

// A whole file's text ("" when it cannot be read).
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text's whole lines, without their line breaks.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// How many times part occurs in text.
inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// commandLine goes to the shell; standard error is kept in errPath.
inline ProgramResult RunProgram(const std::string& commandLine, const std::string& errPath) {
    ProgramResult r;
    FILE* pipe = popen((commandLine + " 2>" + errPath).c_str(), "r");
    if (pipe == nullptr) return r;
    std::string all;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) all.append(buf, n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = SplitLines(all);
    r.err = ReadText(errPath);
    return r;
}

// Starts program with args, its standard output and error going to files, and
// "NAME=value" settings added to its environment; the child's pid, or -1.
inline pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath, const std::vector<std::string>& environment = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    std::FILE* out = std::freopen(outPath.c_str(), "w", stdout);
    std::FILE* err = std::freopen(errPath.c_str(), "w", stderr);
    if (out == nullptr || err == nullptr) _exit(127);
    for (const std::string& setting : environment) {
        const size_t eq = setting.find('=');
        setenv(setting.substr(0, eq).c_str(), eq == std::string::npos ? "" : setting.c_str() + eq + 1, 1);
    }
    std::vector<std::string> all = args;
    all.insert(all.begin(), program);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace zdtest
