#include "platform/identity.h"

#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

#include "platform/utf16.h"

SaverIdentity CurrentSaver()
{
    SaverIdentity saver;
    wchar_t name[256];
    DWORD length = 256;
    if (GetComputerNameExW(ComputerNameDnsHostname, name, &length)) {
        saver.computer = Narrow(name, static_cast<int>(length));
    }
    length = 256;
    if (GetUserNameW(name, &length) && length > 0) {
        saver.user = Narrow(name, static_cast<int>(length - 1)); // without its L'\0'
    }
    saver.process = CurrentProcessNumber();
    return saver;
}

long long CurrentProcessNumber() { return GetCurrentProcessId(); }

std::string EnvironmentText(const char* name)
{
    const std::wstring wide = Widen(name);
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (length == 0) {
        return {};
    }
    std::wstring value(length, L'\0');
    const DWORD copied = GetEnvironmentVariableW(wide.c_str(), value.data(), length);
    return Narrow(value.c_str(), static_cast<int>(copied));
}

void SetEnvironmentText(const char* name, const std::string& value)
{
    // The C library's wide call sets both its own copy, which getenv reads,
    // and the system's, which GetEnvironmentVariableW and child processes
    // read; its 8-bit one would take UTF-8 for the local code page.
    _wputenv(Widen(std::string(name) + "=" + value).c_str());
}

// Windows grants a login's groups anew at each access check of a share's
// rights, and the results program reads no group there.
std::string GroupAwaitingLogin(const std::string&) { return {}; }
