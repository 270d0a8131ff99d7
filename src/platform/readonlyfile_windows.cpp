#include "readonlyfile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>

namespace {

std::wstring Widen(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

OpenFailure FailureOfOpen(DWORD code, const std::wstring& path)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return OpenFailure::NotFound;
    case ERROR_ACCESS_DENIED:
        // CreateFileW refuses a directory with the same code as a forbidden file.
        return IsDirectory(path) ? OpenFailure::Directory : OpenFailure::AccessDenied;
    default: return OpenFailure::Other;
    }
}

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& utf8Path)
{
    const std::wstring wide = Widen(utf8Path);
    // FILE_FLAG_OVERLAPPED: a named pipe's open and reads never wait; the
    // type check below refuses anything but a disk file before any read.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure_ = FailureOfOpen(GetLastError(), wide);
        return;
    }
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK)
        failure_ = OpenFailure::NotRegularFile;
    else if (!GetFileSizeEx(handle, &size))
        failure_ = OpenFailure::Other;
    if (failure_ != OpenFailure::None) {
        CloseHandle(handle);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (handle_ != -1)
        CloseHandle(AsHandle(handle_));
}

// Each read names its offset in an OVERLAPPED of its own and waits for just
// that read, so threads sharing the handle never disturb one another.
std::optional<std::size_t> ReadOnlyFile::ReadAt(std::uint64_t offset, unsigned char* into, std::size_t count) const
{
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        at.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (at.hEvent == nullptr)
            return std::nullopt;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        BOOL ok = ReadFile(AsHandle(handle_), into + done, wanted, nullptr, &at);
        if (!ok && GetLastError() == ERROR_IO_PENDING)
            ok = TRUE;
        ok = ok && GetOverlappedResult(AsHandle(handle_), &at, &got, TRUE);
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        CloseHandle(at.hEvent);
        if (error == ERROR_HANDLE_EOF)
            break;
        if (error != ERROR_SUCCESS)
            return std::nullopt;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}
