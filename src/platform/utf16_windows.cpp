/*
 * Each conversion calls the system twice, first to measure the result and then to fill a string of
 * that size.
 */
#include "platform/utf16.h"

#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::wstring Widen(const std::string& utf8)
{
    // Empty text measures as 0, so the result is an empty string.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string Narrow(const wchar_t* wide, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    // Counted with its L'\0' when the length was not given.
    const int text = length < 0 && size > 0 ? size - 1 : size;
    // With length -1 the terminator needs room too: "abc" gives size 4 and text 3, and the resize
    // drops the extra byte.
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(text));
    return utf8;
}
