#pragma once
// Runs one of our programs as a child process and collects what it printed.
#include <sys/wait.h>

#include <cstdio>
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
    size_t start = 0;
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        r.out.push_back(all.substr(start, end - start));
    std::ifstream err(errPath);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

}  // namespace zdtest
