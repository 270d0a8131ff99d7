#include "platform/console.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <io.h>

#include <string>

#include "platform/utf16.h"

// A console shows bytes in its own code page (cp866 or cp1251 on a Russian
// system), so UTF-8 goes to it as UTF-16; anything else gets the bytes.
void WriteText(std::FILE* stream, std::string_view text)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    std::fflush(stream);
    const std::wstring wide = Widen(std::string(text));
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}
