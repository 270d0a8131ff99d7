// A second saving program for the Windows tests: appends `count` entries
// named <prefix>-<n> to the log and prints "saved <name>" or
// "failed <name>: <message>" for each. It starts once the file GO exists,
// so that several helpers started one after another save at the same time.
#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "errors.h"
#include "platform.h"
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

} // namespace

int main()
{
    const std::vector<std::string> arguments = Arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: append_windows_helper LOG PREFIX COUNT GO\n");
        return 2;
    }
    const std::wstring go =
        std::filesystem::path(std::u8string(arguments[4].begin(), arguments[4].end()));
    while (GetFileAttributesW(go.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Sleep(1);
    }
    PlatformInit();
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
