#include "platform.h"

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>
#include <string>

#include "errors.h"
#include "resultlog/appenderrors.h"

void PlatformInit() {
    // A drive that is not ready must give our own error report, not a system
    // dialog in front of the program's windows.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// Windows keeps its font list in the system; there is nothing to read ahead.
std::future<void> PreloadFontConfiguration() { return std::async(std::launch::deferred, [] {}); }

namespace {

std::wstring Widen(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
    return wide;
}

std::string Narrow(const wchar_t* wide, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// The system's own wording, without its closing period and line break.
std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0) {
        return "код ошибки " + std::to_string(code);
    }
    while (length > 0 && wcschr(L"\r\n. ", text[length - 1]) != nullptr) {
        --length;
    }
    std::string reason = Narrow(text, static_cast<int>(length));
    LocalFree(text);
    return reason;
}

// Closes the handle on every way out; the success path closes it explicitly
// to check the result.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE handle() const { return handle_; }

    bool Close() {
        const BOOL ok = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

private:
    HANDLE handle_;
};

bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

[[noreturn]] void ThrowOpenError(const std::string& path, const std::wstring& wide,
                                 DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        throw EFOpenError(AppendErrorText(AppendFailure::NotFound, path));
    case ERROR_ACCESS_DENIED:
        // CreateFileW refuses a directory with the same code as a forbidden file.
        if (IsDirectory(wide)) {
            throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
        }
        throw EFOpenError(AppendErrorText(AppendFailure::AccessDenied, path,
                                          SystemReason(code)));
    default:
        throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path,
                                          SystemReason(code)));
    }
}

// OPEN_EXISTING: a missing log is the user's error to hear about. The handle
// has GENERIC_WRITE, not FILE_APPEND_DATA alone, because SetEndOfFile and
// FlushFileBuffers need it; the write is placed at the end explicitly.
HANDLE OpenForAppend(const std::string& path) {
    const std::wstring wide = Widen(path);
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowOpenError(path, wide, GetLastError());
    }
    return handle;
}

LARGE_INTEGER RegularFileSize(HANDLE handle, const std::string& path) {
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) {
        throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path,
                                          SystemReason(GetLastError())));
    }
    return size;
}

// One WriteFile for the whole entry at the end of the file; returns why it
// failed, or "" when every byte went in.
std::string WriteWholeAtEnd(HANDLE handle, std::string_view bytes) {
    const LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle, zero, nullptr, FILE_END)) {
        return SystemReason(GetLastError());
    }
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr)) {
        return SystemReason(GetLastError());
    }
    if (written != bytes.size()) {
        return ShortWriteReason(written, bytes.size());
    }
    return {};
}

[[noreturn]] void CutBackAndThrow(HANDLE handle, const std::string& path,
                                  LARGE_INTEGER sizeBefore, AppendFailure failure,
                                  const std::string& reason) {
    std::string fullReason = reason;
    if (!SetFilePointerEx(handle, sizeBefore, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(handle)) {
        fullReason = WithCutBackFailure(reason, SystemReason(GetLastError()));
    }
    throw EInOutError(AppendErrorText(failure, path, fullReason));
}

}  // namespace

void AppendToExistingFile(const std::string& path, std::string_view bytes) {
    FileHandle file(OpenForAppend(path));
    const LARGE_INTEGER sizeBefore = RegularFileSize(file.handle(), path);

    if (const std::string why = WriteWholeAtEnd(file.handle(), bytes); !why.empty()) {
        CutBackAndThrow(file.handle(), path, sizeBefore, AppendFailure::WriteFailed, why);
    }
    if (!FlushFileBuffers(file.handle())) {
        CutBackAndThrow(file.handle(), path, sizeBefore, AppendFailure::FlushFailed,
                        SystemReason(GetLastError()));
    }
    if (!file.Close()) {
        throw EInOutError(AppendErrorText(AppendFailure::CloseFailed, path,
                                          SystemReason(GetLastError())));
    }
}
