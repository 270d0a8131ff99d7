#pragma once
// The command line the results and saving benchmarks share: "--runs N" and
// one count of their own (such as "--entries N"), each left at its default
// when not given.
#include <algorithm>
#include <cstdlib>
#include <cstring>

struct RunsAndCount {
    int runs;
    int count;
};

inline RunsAndCount ParseRunsAndCount(int argc, char* argv[], const char* countOption,
                                      RunsAndCount defaults)
{
    RunsAndCount parsed = defaults;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            parsed.runs = std::max(1, std::atoi(argv[i + 1])); // the figures need a round
        if (std::strcmp(argv[i], countOption) == 0)
            parsed.count = std::atoi(argv[i + 1]);
    }
    return parsed;
}
