// A separate saving program for the lock tests: appends `count` entries
// named <prefix>-<n> to the log and prints, one line each, "saved <name>" or
// "failed <name>: <message>". With a fourth argument it first limits the
// size of the files it may write to that many bytes.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "platform/startup.h"
#include "saving/logappend.h"
#include "core/resultlog/logentry.h"

int main(int argc, char* argv[])
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s LOG PREFIX COUNT [FILE-SIZE-LIMIT]\n", argv[0]);
        return 2;
    }
    PlatformInit();
    if (argc == 5) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = std::strtoull(argv[4], nullptr, 10);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
    }
    const int count = std::atoi(argv[3]);
    for (int n = 0; n < count; ++n) {
        const std::string name = std::string(argv[2]) + "-" + std::to_string(n);
        try {
            AppendToExistingFile(argv[1], ComposeLogEntry("15.01.2006", name, 22, n, 80));
            std::printf("saved %s\n", name.c_str());
        } catch (const Exception& e) {
            std::printf("failed %s: %s\n", name.c_str(), e.what());
        }
    }
    return 0;
}
