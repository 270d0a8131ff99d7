#include "platform/files.h"

#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <winternl.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "base/appenderrors.h"
#include "platform/utf16.h"
#include "platform/windowserrors.h"

namespace {

std::string SystemReason(DWORD code) { return WindowsErrorText(code); }

FileError ErrorOf(FileErrorKind kind, DWORD code) { return {kind, SystemReason(code)}; }

FileError Failed(DWORD code) { return ErrorOf(FileErrorKind::Failed, code); }

FileError LastFailure() { return Failed(GetLastError()); }

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle AsFile(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileError OpenErrorOf(DWORD code, const std::wstring& path)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ErrorOf(FileErrorKind::NotFound, code);
    case ERROR_ACCESS_DENIED:
        // CreateFileW refuses a directory with the same code as a forbidden file.
        return ErrorOf(
            IsDirectory(path) ? FileErrorKind::NotRegularFile : FileErrorKind::AccessDenied, code);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return ErrorOf(FileErrorKind::AlreadyExists, code);
    default: return ErrorOf(FileErrorKind::OpenFailed, code);
    }
}

// A save's handle has GENERIC_WRITE, not FILE_APPEND_DATA alone, because
// SetEndOfFile and FlushFileBuffers need it; the write is placed at the end
// explicitly. Other programs may open the file meanwhile (the lock, not the
// sharing mode, takes turns), so a save on a shared folder waits instead of
// being refused. Without FILE_SHARE_DELETE nobody can rename another file
// into its place while the handle is open, so the locked file stays the one
// at `path`. A program holding the log open in a way this open cannot
// share (an editor, a scanner, a handle that may delete it) is waited for
// up to kLogLockWait, asking again every few milliseconds: the system keeps
// no queue for that. A file beside the log is opened once, without waiting.
HANDLE OpenShared(const std::wstring& path, OpenMode mode, FileError& error)
{
    const DWORD access = mode == OpenMode::AppendExisting ? GENERIC_WRITE
                         : mode == OpenMode::ReadExisting ? GENERIC_READ
                                                          : GENERIC_READ | GENERIC_WRITE;
    const DWORD disposition = mode == OpenMode::AppendCreating ? OPEN_ALWAYS : OPEN_EXISTING;
    const bool waits = mode != OpenMode::AppendCreating;
    const auto deadline = std::chrono::steady_clock::now() + kLogLockWait;
    for (;;) {
        const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return handle;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_SHARING_VIOLATION || !waits) {
            error = OpenErrorOf(code, path);
            return INVALID_HANDLE_VALUE;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = {FileErrorKind::Busy, {}};
            return INVALID_HANDLE_VALUE;
        }
        Sleep(5);
    }
}

// A request for the whole file's lock that waits in the system's queue on
// another thread, so that the save can give up after kLogLockWait while the
// request waits on: LockFileEx has no time limit of its own, and
// the overlapped form that could be cancelled is one wine does not carry
// out for locks. The thread and the save share it; whichever is last frees
// it.
struct LockRequest {
    enum class State { Waiting, Granted, Failed, Abandoned };

    HANDLE file = INVALID_HANDLE_VALUE; // the thread's own handle to the save's open file
    DWORD flags = 0;
    std::mutex mutex;
    std::condition_variable answered;
    State state = State::Waiting;
    DWORD error = 0;
    HANDLE thread = nullptr; // the thread that took it, once one has
};

// The thread's part: waits for the lock and hands it over, or lets it go
// at once when the save has given up meanwhile. The lock belongs to the
// open file, not to a handle, so the save's handle holds what this one
// took; this one is closed before the save goes on, so that the save's own
// close is the last one and releases the lock.
void Answer(LockRequest& request, HANDLE self)
{
    {
        const std::lock_guard lock(request.mutex);
        if (request.state == LockRequest::State::Abandoned) {
            CloseHandle(request.file);
            return;
        }
        request.thread = self;
    }
    OVERLAPPED whole{};
    const bool granted =
        LockFileEx(request.file, request.flags, 0, MAXDWORD, MAXDWORD, &whole) != FALSE;
    const DWORD error = granted ? 0 : GetLastError();
    const std::lock_guard lock(request.mutex);
    if (request.state == LockRequest::State::Abandoned && granted) {
        OVERLAPPED again{};
        UnlockFileEx(request.file, 0, MAXDWORD, MAXDWORD, &again);
    }
    CloseHandle(request.file);
    if (request.state == LockRequest::State::Waiting) {
        request.state = granted ? LockRequest::State::Granted : LockRequest::State::Failed;
        request.error = error;
        request.answered.notify_one();
    }
}

// Answers a request on a thread of the system's pool, which keeps its
// threads for the next request (starting one costs more than a save under
// wine) and is told to start another while this one waits.
void CALLBACK AnswerOnPoolThread(PTP_CALLBACK_INSTANCE instance, void* parameter)
{
    CallbackMayRunLong(instance);
    const std::unique_ptr<std::shared_ptr<LockRequest>> owner(
        static_cast<std::shared_ptr<LockRequest>*>(parameter));
    HANDLE self = nullptr;
    const HANDLE process = GetCurrentProcess();
    DuplicateHandle(process, GetCurrentThread(), process, &self, 0, FALSE, DUPLICATE_SAME_ACCESS);
    Answer(**owner, self);
    // Answered: the save no longer looks at the thread.
    if (self != nullptr) {
        CloseHandle(self);
    }
}

bool IsLockConflict(DWORD code)
{
    return code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION;
}

// Waits in the system's queue for the lock, so the waiting programs are
// served as soon as the holder lets go instead of each asking again and
// again, up to kLogLockWait: a program that holds the file for long (or a
// server that lost a client's lock) costs a few seconds, not a frozen
// window. The save touches its handle only once the request has been
// answered, since Windows carries out one call at a time on a file opened
// without overlapped I/O. A request given up on is cancelled where the
// system can (Windows takes it out of the queue); elsewhere its thread
// waits on and lets the lock go as soon as it gets it.
FileError WaitInQueue(HANDLE handle, DWORD flags)
{
    const auto request = std::make_shared<LockRequest>();
    request->flags = flags;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, handle, process, &request->file, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return LastFailure();
    }
    auto owner = std::make_unique<std::shared_ptr<LockRequest>>(request);
    if (!TrySubmitThreadpoolCallback(AnswerOnPoolThread, owner.get(), nullptr)) {
        const DWORD code = GetLastError();
        CloseHandle(request->file);
        return Failed(code);
    }
    owner.release(); // the pool thread's now
    std::unique_lock lock(request->mutex);
    request->answered.wait_for(lock, kLogLockWait,
                               [&] { return request->state != LockRequest::State::Waiting; });
    if (request->state == LockRequest::State::Waiting) {
        request->state = LockRequest::State::Abandoned;
        // While the mutex is held, the thread's one call that can be
        // waiting is this lock request.
        if (request->thread != nullptr) {
            CancelSynchronousIo(request->thread);
        }
    }
    const LockRequest::State state = request->state;
    const DWORD error = request->error;
    lock.unlock();
    if (state == LockRequest::State::Granted) {
        return {};
    }
    // A conflict as the answer: a file server that would not queue it.
    if (state == LockRequest::State::Failed && !IsLockConflict(error)) {
        return Failed(error);
    }
    return {FileErrorKind::Busy, {}};
}

// A file that is free costs one request. Closing the handle releases it.
// `flags` is LOCKFILE_EXCLUSIVE_LOCK for a save, 0 for a reader that keeps
// saves out.
FileError LockWholeFile(HANDLE handle, DWORD flags)
{
    OVERLAPPED whole{};
    if (LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        return {};
    }
    const DWORD code = GetLastError();
    if (!IsLockConflict(code)) {
        return Failed(code);
    }
    return WaitInQueue(handle, flags);
}

// The file's number on its volume, which the system's own open-file query
// gives at the cost of a look at the file: GetFileInformationByHandle
// would name the volume too, but wine takes most of a millisecond for
// that, under the log's lock. Two names of one path on two volumes at once
// are beyond what the check is for (a file renamed into the log's place).
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle)
{
    FILE_INTERNAL_INFORMATION info{};
    IO_STATUS_BLOCK status{};
    if (NtQueryInformationFile(handle, &status, &info, sizeof info, FileInternalInformation) != 0) {
        return std::nullopt;
    }
    return FileIdentity{0, static_cast<std::uint64_t>(info.IndexNumber.QuadPart)};
}

class WindowsFiles final : public FileSystem {
public:
    FileHandle Open(const std::string& path, OpenMode mode, FileError& error) override
    {
        const HANDLE handle = OpenShared(Widen(path), mode, error);
        return handle == INVALID_HANDLE_VALUE ? kNoFile : AsFile(handle);
    }

    // The folder's permissions give a file made there its readers.
    FileHandle OpenBeside(const std::string& path, const std::string&, FileError& error) override
    {
        return Open(path, OpenMode::AppendCreating, error);
    }

    // Who may read the entry is the folder's business on Windows: the
    // share's "drop box" permissions give the teacher alone read access, and
    // the outbox lies in the user's own profile.
    FileHandle CreateNew(const std::string& path, DeliveryReaders, FileError& error) override
    {
        const std::wstring wide = Widen(path);
        const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = OpenErrorOf(GetLastError(), wide);
            return kNoFile;
        }
        return AsFile(handle);
    }

    FileError SetReaders(FileHandle, DeliveryReaders) override { return {}; }

    FileError Lock(FileHandle file, LockKind kind) override
    {
        return LockWholeFile(AsHandle(file),
                             kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    }

    std::optional<FileIdentity> IdentityOf(FileHandle file) override
    {
        return IdentityOfHandle(AsHandle(file));
    }

    // Opened for its attributes only, which no other program's sharing mode
    // refuses.
    std::optional<FileIdentity> IdentityAt(const std::string& path) override
    {
        const HANDLE handle =
            CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
        CloseHandle(handle);
        return identity;
    }

    FileError SizeOf(FileHandle file, std::uint64_t& size) override
    {
        if (GetFileType(AsHandle(file)) != FILE_TYPE_DISK) {
            return {FileErrorKind::NotRegularFile, {}};
        }
        LARGE_INTEGER length{};
        if (!GetFileSizeEx(AsHandle(file), &length)) {
            return ErrorOf(FileErrorKind::OpenFailed, GetLastError());
        }
        size = static_cast<std::uint64_t>(length.QuadPart);
        return {};
    }

    FileError WriteAtEnd(FileHandle file, std::string_view bytes) override
    {
        const LARGE_INTEGER zero{};
        if (!SetFilePointerEx(AsHandle(file), zero, nullptr, FILE_END)) {
            return LastFailure();
        }
        DWORD written = 0;
        if (!WriteFile(AsHandle(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr)) {
            return LastFailure();
        }
        if (written != bytes.size()) {
            return {FileErrorKind::Failed, ShortWriteReason(written, bytes.size())};
        }
        return {};
    }

    std::size_t ReadAt(FileHandle file, std::uint64_t offset, char* into,
                       std::size_t count) override
    {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(AsHandle(file), into, static_cast<DWORD>(count), &got, &at)) {
            return 0;
        }
        return got;
    }

    FileError Flush(FileHandle file) override
    {
        return FlushFileBuffers(AsHandle(file)) ? FileError{} : LastFailure();
    }

    FileError Truncate(FileHandle file, std::uint64_t size) override
    {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFilePointerEx(AsHandle(file), at, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(AsHandle(file))) {
            return LastFailure();
        }
        return {};
    }

    FileError Close(FileHandle file) override
    {
        return CloseHandle(AsHandle(file)) ? FileError{} : LastFailure();
    }

    FileError Remove(const std::string& path) override
    {
        const std::wstring wide = Widen(path);
        return DeleteFileW(wide.c_str()) ? FileError{} : OpenErrorOf(GetLastError(), wide);
    }

    // Without MOVEFILE_REPLACE_EXISTING: a name delivered before keeps its
    // first copy.
    FileError LinkWithoutReplacing(const std::string& from, const std::string& to) override
    {
        if (MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
            return {};
        }
        const DWORD code = GetLastError();
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
            return ErrorOf(FileErrorKind::AlreadyExists, code);
        }
        return Failed(code);
    }

    FileError Rename(const std::string& from, const std::string& to) override
    {
        return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING)
                   ? FileError{}
                   : LastFailure();
    }

    FileError MakeFolder(const std::string& path) override
    {
        const std::wstring wide = Widen(path);
        return CreateDirectoryW(wide.c_str(), nullptr) ? FileError{}
                                                       : OpenErrorOf(GetLastError(), wide);
    }

    FileError KeepToOwner(const std::string&) override { return {}; }

    FileError FlushFolder(const std::string&) override { return {}; }
};

} // namespace

FileSystem& SystemFiles()
{
    static WindowsFiles files;
    return files;
}
