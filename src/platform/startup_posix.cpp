#include "platform/startup.h"

#include <fontconfig/fontconfig.h>
#include <signal.h>

#include <csignal>
#include <system_error>

void PlatformInit()
{
    // Past a file-size limit the kernel would kill the program with SIGXFSZ.
    // Ignored, the write fails with EFBIG instead and the user gets a report.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::future<void> PreloadFontConfiguration()
{
    // Reading the configuration parses dozens of XML files; fontconfig is
    // thread-safe, and Qt's own FcInit() later finds it loaded.
    try {
        return std::async(std::launch::async, [] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt loads it when the first text needs it.
        return std::async(std::launch::deferred, [] {});
    }
}
