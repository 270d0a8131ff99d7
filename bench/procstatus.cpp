/*
 * Scans a process's status text for its peak resident set; a file that cannot be opened gives no
 * lines, so the loop is skipped and -1 returned.
 */
#include "procstatus.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {
long PeakRssFromStatus(const std::string& statusPath)
{
    std::ifstream status(statusPath);
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0)
            continue;
        // Skips the six characters of the label; extraction stops before the unit.
        std::istringstream fields(line.substr(6));
        long kib = -1;
        fields >> kib;
        return fields ? kib : -1;
    }
    return -1;
}
} // namespace

long PeakRssKib(pid_t pid) { return PeakRssFromStatus("/proc/" + std::to_string(pid) + "/status"); }

long OwnPeakRssKib() { return PeakRssKib(getpid()); }
