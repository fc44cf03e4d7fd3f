#pragma once
// The comparison tools read their work from stdin, "original<TAB>candidate" a
// line, and print one line for each.
#include <iostream>
#include <string>

// Calls compare(original, candidate) for every pair; the tool's exit code: 1
// when any call returned false (a pair that did not read), else 0.
template <class Compare>
int forEachPair(Compare compare) {
    std::string line;
    bool failed = false;
    while (std::getline(std::cin, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        if (!compare(line.substr(0, tab), line.substr(tab + 1))) failed = true;
    }
    return failed ? 1 : 0;
}
