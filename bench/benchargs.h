#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The benchmarks' command line: a leading number is the repetition count (3 when none is
// given); every other argument goes to Google Benchmark as it is.
inline std::vector<char *> withRepetitions(int argc, char **argv, int defaultRepetitions = 3)
{
    static std::string flag;
    int repetitions = defaultRepetitions;
    int first = 1;
    if (argc > 1 && argv[1][0] >= '0' && argv[1][0] <= '9') {
        repetitions = std::atoi(argv[1]);
        first = 2;
    }
    std::vector<char *> args { argv[0] };
    bool given = false;
    for (int i = first; i < argc; ++i) {
        given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        args.push_back(argv[i]);
    }
    if (!given && repetitions > 1) {
        flag = "--benchmark_repetitions=" + std::to_string(repetitions);
        args.push_back(flag.data());
    }
    args.push_back(nullptr);
    args.pop_back();
    return args;
}
