// A plain driver for compilers without libFuzzer: runs every seed of a corpus
// folder, then a fixed number of inputs mutated from them with a fixed seed.
//   persistence_fuzz_driver CORPUS_DIR [ITERATIONS] [SEED]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Supplied by the fuzz target linked with this driver. A broken rule aborts the process, so a
// return means the input passed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> ReadCorpus(const std::string& dir) {
    std::vector<std::string> seeds;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting gives each seed a fixed index, so the random picks
    // repeat.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// Small edits that keep much of the JSON shape, so mutants reach deep code.
std::string Mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937& rng) {
    static const char* const tokens[] = {"{", "}", "[", "]", ",", ":", "\"", "null", "true", "false", "-1",
                                         "2147483648", "1e999", "-0", "0.5", "\\u0000", "\"ar\":[]", "{}", "[[]]"};
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        // at may equal input.size(), which suits insert and resize but not overwriting or erasing,
        // hence the extra tests in those cases.
        const size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
        switch (rng() % 6) {
        case 0:
            if (!input.empty() && at < input.size()) input[at] = static_cast<char>(rng());
            break;
        case 1:
            // Erases 1 to 16 bytes without passing the end: with 20 bytes and at 17, min(16, 3) is
            // 3, so 1 to 3 bytes go.
            if (at < input.size()) input.erase(at, 1 + rng() % std::min<size_t>(16, input.size() - at));
            break;
        case 2:
            input.insert(at, tokens[rng() % (sizeof tokens / sizeof tokens[0])]);
            break;
        case 3: {
            const std::string& other = seeds[rng() % seeds.size()];
            // Besides skipping tiny seeds, this keeps the modulus below from being zero.
            if (other.size() < 2) break;
            const size_t from = rng() % other.size();
            input.insert(at, other.substr(from, 1 + rng() % std::min<size_t>(64, other.size() - from)));
            break;
        }
        case 4:
            if (!input.empty()) input[0] = static_cast<char>(rng());  // another record or path
            break;
        default:
            input.resize(at);  // a cut-off text
            break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [ITERATIONS] [SEED]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> seeds = ReadCorpus(argv[1]);
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }
    // Text that is not a number gives 0, so only the seeds run.
    const long iterations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20000;
    // The standard fixes the sequence of mt19937, so the same corpus, count and seed repeat the
    // same inputs.
    std::mt19937 rng(argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1u);

    // All inputs share one process, so static state in the target carries over from one to the
    // next.
    for (const std::string& seed : seeds) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    }
    for (long i = 0; i < iterations; ++i) {
        // Each mutant starts from an original seed, so edits do not pile up across iterations.
        const std::string input = Mutate(seeds[rng() % seeds.size()], seeds, rng);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    std::printf("%zu seeds and %ld mutated inputs ran clean\n", seeds.size(), iterations);
    return 0;
}
