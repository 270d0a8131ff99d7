// A saving program for the interrupted-save tests, doing what the quiz does
// with a class folder named:
//   save_helper start LOG FOLDER OUTBOX          the start-up delivery
//   save_helper save  LOG FOLDER OUTBOX TAG      one save of the entry TAG
//   save_helper loop  LOG FOLDER OUTBOX PREFIX   the start-up delivery, then
//                                                saves PREFIX-0, PREFIX-1 ...
//                                                until it is killed
// It prints "saved <tag>" or "failed <tag>: <message>" for each save, and
// "delivered <count>" after the start-up delivery. With FSIZE set in the
// environment, it first limits the files it writes to that many bytes; with
// RUN_RECORD set, each save has the run record "record <tag> <name>".
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "saving/classfolder.h"
#include "base/errors.h"
#include "platform/startup.h"
#include "savedentry.h"

namespace {

void SaveOne(const ClassFolder& folder, const char* log, const std::string& tag)
{
    try {
        RunRecordComposer record;
        if (std::getenv("RUN_RECORD")) {
            record = [&tag](const std::string& name) {
                return "record " + tag + " " + name + "\n";
            };
        }
        folder.Save(log, SavedEntry(tag), 13, record);
        std::printf("saved %s\n", tag.c_str());
    } catch (const Exception& e) {
        std::printf("failed %s: %s\n", tag.c_str(), e.what());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5 || (std::strcmp(argv[1], "start") != 0 && argc != 6)) {
        std::fprintf(stderr, "usage: %s start|save|loop LOG FOLDER OUTBOX [TAG]\n", argv[0]);
        return 2;
    }
    PlatformInit();
    if (const char* limit = std::getenv("FSIZE")) {
        rlimit size{};
        getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = std::strtoull(limit, nullptr, 10);
        if (setrlimit(RLIMIT_FSIZE, &size) != 0)
            return 2;
    }
    const std::string mode = argv[1];
    const char* log = argv[2];
    const ClassFolder folder(argv[3], argv[4]);
    if (mode == "save") {
        SaveOne(folder, log, argv[5]);
        return 0;
    }
    std::printf("delivered %d\n", folder.DeliverWaiting(log));
    std::fflush(stdout);
    if (mode == "loop") {
        for (long n = 0;; ++n)
            SaveOne(folder, log, std::string(argv[5]) + "-" + std::to_string(n));
    }
    return 0;
}
