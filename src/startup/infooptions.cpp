/*
 * Scans the arguments from left to right for --help or --version, and the first one found prints
 * its answer and gives status 0; otherwise the result is nullopt.
 */
#include <string_view>

#include "startup.h"

std::optional<int> AnswerInfoOption(int argc, const char* const argv[], const ProgramInfo& info,
                                    std::ostream& out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            out << "Usage: " << info.command << " [--help | --version]\n" << info.summary << '\n';
            return 0;
        }
        if (argument == "--version") {
            out << info.command << ' ' << info.version << '\n';
            return 0;
        }
    }
    return std::nullopt;
}
