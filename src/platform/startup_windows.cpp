#include "platform/startup.h"

#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void PlatformInit()
{
    // A drive that is not ready must give our own error report, not a system
    // dialog in front of the program's windows.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// Windows keeps its font list in the system; there is nothing to read ahead.
std::future<void> PreloadFontConfiguration()
{
    return std::async(std::launch::deferred, [] {});
}
