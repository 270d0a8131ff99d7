#include "platform/readonlyfile.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/utf16.h"

namespace {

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

// Seconds since 1970 from a FILETIME (100 ns steps since 1601).
std::int64_t UnixSeconds(const FILETIME& time)
{
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks / 10000000u) - 11644473600LL;
}

// Windows keeps no status-change time a program could not set, and owners
// are security identifiers, not accounts of a Unix server: both stay empty.
FileStamp StampFrom(const BY_HANDLE_FILE_INFORMATION& info)
{
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modifiedAt = UnixSeconds(info.ftLastWriteTime);
    stamp.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                     ? FileKind::SymbolicLink
                 : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory
                                                                           : FileKind::Regular;
    return stamp;
}

} // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& utf8Path, Links links)
{
    const std::wstring wide = Widen(utf8Path);
    // FILE_FLAG_OVERLAPPED: a named pipe's open and reads never wait; the
    // type check below refuses anything but a disk file before any read.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which is then refused.
    const DWORD noFollow = links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    const HANDLE handle = CreateFileW(
        wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED | noFollow, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure_ = FailureOfOpen(GetLastError(), wide);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK)
        failure_ = OpenFailure::NotRegularFile;
    else if (!GetFileInformationByHandle(handle, &info))
        failure_ = OpenFailure::Other;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        failure_ = OpenFailure::SymbolicLink;
    if (failure_ != OpenFailure::None) {
        CloseHandle(handle);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    stamp_ = StampFrom(info);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (handle_ != -1)
        CloseHandle(AsHandle(handle_));
}

// Each read names its offset in an OVERLAPPED of its own and waits for just
// that read, so threads sharing the handle never disturb one another.
std::optional<std::size_t> ReadOnlyFile::ReadAt(std::uint64_t offset, unsigned char* into,
                                                std::size_t count) const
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

std::optional<FileStamp> StampOf(const std::string& utf8Path)
{
    // Attributes only: opening this way neither follows a link nor reads.
    const HANDLE handle =
        CreateFileW(Widen(utf8Path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known =
        GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known)
        return FileStamp{}; // a pipe or a device: FileKind::Other
    return StampFrom(info);
}

std::optional<std::vector<std::string>> FolderNames(const std::string& utf8Path)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((Widen(utf8Path) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(std::vector<std::string>{})
                                                      : std::nullopt;
    std::vector<std::string> names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(Narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string AccountName(std::uint32_t) { return {}; }
