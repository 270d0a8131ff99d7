// A second saving program for the Windows tests: appends `count` entries
// named <prefix>-<n> to the log and prints "saved <name>" or
// "failed <name>: <message>" for each. It starts once the file GO exists,
// so that several helpers started one after another save at the same time.
//   append_windows_helper LOG PREFIX COUNT GO
// Or it saves one entry slowly: holding the lock, it makes the file READY
// and waits MILLISECONDS before it writes.
//   append_windows_helper hold LOG NAME MILLISECONDS READY
#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "platform/startup.h"
#include "saving/logappend.h"
#include "windowsentry.h"

namespace {

// The arguments as UTF-8: main's own are in the ANSI code page, which
// cannot hold every folder name.
std::vector<std::string> Arguments()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
        text.pop_back(); // the closing '\0'
        arguments.push_back(text);
    }
    LocalFree(wide);
    return arguments;
}

std::wstring Wide(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// Says the lock is taken, then keeps it for a while before the write.
class SlowCompanion final : public AppendCompanion {
public:
    SlowCompanion(std::wstring ready, DWORD milliseconds)
        : ready_(std::move(ready)), milliseconds_(milliseconds)
    {}
    void BeforeWrite(std::uint64_t) noexcept override
    {
        CloseHandle(CreateFileW(ready_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        Sleep(milliseconds_);
    }
    void AfterWrite() noexcept override {}
    void Withdraw() noexcept override {}

private:
    std::wstring ready_;
    DWORD milliseconds_;
};

int HoldWhileSaving(const std::vector<std::string>& arguments)
{
    SlowCompanion companion(Wide(arguments[5]), static_cast<DWORD>(std::stoul(arguments[4])));
    try {
        AppendToExistingFile(arguments[2], EntryBytes(arguments[3]), &companion);
        std::printf("saved %s\n", arguments[3].c_str());
    } catch (const Exception& e) {
        std::printf("failed %s: %s\n", arguments[3].c_str(), e.what());
    }
    return 0;
}

} // namespace

int main()
{
    PlatformInit();
    const std::vector<std::string> arguments = Arguments();
    if (arguments.size() == 6 && arguments[1] == "hold") {
        return HoldWhileSaving(arguments);
    }
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: append_windows_helper LOG PREFIX COUNT GO\n"
                             "       append_windows_helper hold LOG NAME MILLISECONDS READY\n");
        return 2;
    }
    const std::wstring go = Wide(arguments[4]);
    while (GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Sleep(1);
    }
    const int count = std::stoi(arguments[3]);
    for (int n = 0; n < count; ++n) {
        const std::string name = arguments[2] + "-" + std::to_string(n);
        try {
            AppendToExistingFile(arguments[1], EntryBytes(name));
            std::printf("saved %s\n", name.c_str());
        } catch (const Exception& e) {
            std::printf("failed %s: %s\n", name.c_str(), e.what());
        }
    }
    return 0;
}
