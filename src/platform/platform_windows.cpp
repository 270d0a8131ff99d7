#include "platform/platform.h"

#ifndef NOMINMAX // the compiler may have set it already
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "base/errors.h"
#include "base/appenderrors.h"
#include "platform/windowserrors.h"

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

namespace {

std::wstring Widen(const std::string& utf8)
{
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
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string SystemReason(DWORD code) { return WindowsErrorText(code); }

// Closes the handle on every way out; the success path closes it explicitly
// to check the result.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE handle() const { return handle_; }

    // Hands the open handle over to the caller.
    HANDLE Release()
    {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

    bool Close()
    {
        const BOOL ok = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok != FALSE;
    }

private:
    HANDLE handle_;
};

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

[[noreturn]] void ThrowOpenError(const std::string& path, const std::wstring& wide, DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: throw EFOpenError(AppendErrorText(AppendFailure::NotFound, path));
    case ERROR_ACCESS_DENIED:
        // CreateFileW refuses a directory with the same code as a forbidden file.
        if (IsDirectory(wide)) {
            throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
        }
        throw EFOpenError(AppendErrorText(AppendFailure::AccessDenied, path, SystemReason(code)));
    default:
        throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, SystemReason(code)));
    }
}

// OPEN_EXISTING: a missing log is the user's error to hear about. A save's
// handle has GENERIC_WRITE, not FILE_APPEND_DATA alone, because
// SetEndOfFile and FlushFileBuffers need it; the write is placed at the end
// explicitly. Other programs may open the file meanwhile (the lock, not the
// sharing mode, takes turns), so a save on a shared folder waits instead of
// being refused. Without FILE_SHARE_DELETE nobody can rename another file
// into its place while the handle is open, so the locked file stays the one
// at `path`. A program holding the file open in a way this open cannot
// share (an editor, a scanner, a handle that may delete it) is waited for
// up to kLogLockWait, asking again every few milliseconds: the system keeps
// no queue for that.
HANDLE OpenLog(const std::string& path, DWORD access)
{
    const std::wstring wide = Widen(path);
    const auto deadline = std::chrono::steady_clock::now() + kLogLockWait;
    for (;;) {
        const HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return handle;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_SHARING_VIOLATION) {
            ThrowOpenError(path, wide, code);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            throw EFOpenError(AppendErrorText(AppendFailure::Busy, path));
        }
        Sleep(5);
    }
}

void RefuseDevice(HANDLE handle, const std::string& path)
{
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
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

[[noreturn]] void ThrowLockError(const std::string& path, DWORD code)
{
    throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, SystemReason(code)));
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
void WaitInQueue(HANDLE handle, const std::string& path, DWORD flags)
{
    const auto request = std::make_shared<LockRequest>();
    request->flags = flags;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, handle, process, &request->file, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        ThrowLockError(path, GetLastError());
    }
    auto owner = std::make_unique<std::shared_ptr<LockRequest>>(request);
    if (!TrySubmitThreadpoolCallback(AnswerOnPoolThread, owner.get(), nullptr)) {
        const DWORD code = GetLastError();
        CloseHandle(request->file);
        ThrowLockError(path, code);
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
        return;
    }
    // A conflict as the answer: a file server that would not queue it.
    if (state == LockRequest::State::Failed && !IsLockConflict(error)) {
        ThrowLockError(path, error);
    }
    throw EFOpenError(AppendErrorText(AppendFailure::Busy, path));
}

// Locks the whole file, now and as it grows, so every program saving into
// it, here or on another computer sharing the folder, takes its turn; a
// file that is free costs one request. Closing the handle releases it.
// `flags` is LOCKFILE_EXCLUSIVE_LOCK for a save, 0 for a reader that keeps
// saves out.
void LockWholeFile(HANDLE handle, const std::string& path, DWORD flags)
{
    OVERLAPPED whole{};
    if (LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        return;
    }
    const DWORD code = GetLastError();
    if (!IsLockConflict(code)) {
        ThrowLockError(path, code);
    }
    WaitInQueue(handle, path, flags);
}

LARGE_INTEGER FileSize(HANDLE handle, const std::string& path)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) {
        throw EFOpenError(
            AppendErrorText(AppendFailure::OpenFailed, path, SystemReason(GetLastError())));
    }
    return size;
}

// One WriteFile for the whole entry at the end of the file; returns why it
// failed, or "" when every byte went in.
std::string WriteWholeAtEnd(HANDLE handle, std::string_view bytes)
{
    const LARGE_INTEGER zero{};
    if (!SetFilePointerEx(handle, zero, nullptr, FILE_END)) {
        return SystemReason(GetLastError());
    }
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return SystemReason(GetLastError());
    }
    if (written != bytes.size()) {
        return ShortWriteReason(written, bytes.size());
    }
    return {};
}

// Cuts the file back to its length before this append; returns `reason`,
// extended when that failed.
std::string CutBack(HANDLE handle, LARGE_INTEGER sizeBefore, const std::string& reason)
{
    if (!SetFilePointerEx(handle, sizeBefore, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
        return WithCutBackFailure(reason, SystemReason(GetLastError()));
    }
    return reason;
}

HANDLE OpenAndLock(const std::string& path, DWORD access, DWORD lockFlags)
{
    FileHandle file(OpenLog(path, access));
    RefuseDevice(file.handle(), path);
    LockWholeFile(file.handle(), path, lockFlags);
    return file.Release();
}

} // namespace

void AppendToExistingFile(const std::string& path, std::string_view bytes,
                          AppendCompanion* companion)
{
    FileHandle file(OpenAndLock(path, GENERIC_WRITE, LOCKFILE_EXCLUSIVE_LOCK));
    // Read under the lock: no other saver can grow the file until it is
    // released, so cutting back to this size erases only our own bytes.
    const LARGE_INTEGER sizeBefore = FileSize(file.handle(), path);
    if (companion) {
        companion->BeforeWrite(static_cast<std::uint64_t>(sizeBefore.QuadPart));
    }
    // The log first: a program that dies in between leaves the queued
    // copy, which the start-up check then finds missing from the log.
    const auto failed = [&](AppendFailure failure, const std::string& why) {
        const std::string reason = CutBack(file.handle(), sizeBefore, why);
        if (companion) {
            companion->Withdraw();
        }
        throw EInOutError(AppendErrorText(failure, path, reason));
    };
    if (const std::string why = WriteWholeAtEnd(file.handle(), bytes); !why.empty()) {
        failed(AppendFailure::WriteFailed, why);
    }
    if (!FlushFileBuffers(file.handle())) {
        failed(AppendFailure::FlushFailed, SystemReason(GetLastError()));
    }
    if (companion) {
        companion->AfterWrite();
    }
    // Closing releases the lock, after the entry is on disk.
    if (!file.Close()) {
        throw EInOutError(
            AppendErrorText(AppendFailure::CloseFailed, path, SystemReason(GetLastError())));
    }
}

namespace {

// True when the file's last byte is not a line break.
bool EndsInTornLine(HANDLE handle, LARGE_INTEGER size)
{
    if (size.QuadPart == 0) {
        return false;
    }
    OVERLAPPED at{};
    const std::uint64_t lastAt = static_cast<std::uint64_t>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(lastAt);
    at.OffsetHigh = static_cast<DWORD>(lastAt >> 32);
    char last = '\n';
    DWORD got = 0;
    return ReadFile(handle, &last, 1, &got, &at) && got == 1 && last != '\n';
}

} // namespace

void AppendLineBesideLog(const std::string& path, std::string_view line)
{
    const std::wstring wide = Widen(path);
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ThrowOpenError(path, wide, GetLastError());
    }
    FileHandle file(handle);
    RefuseDevice(handle, path);
    const LARGE_INTEGER sizeBefore = FileSize(handle, path);
    const std::string bytes = (EndsInTornLine(handle, sizeBefore) ? "\n" : "") + std::string(line);
    std::string why = WriteWholeAtEnd(handle, bytes);
    if (why.empty() && !FlushFileBuffers(handle)) {
        why = SystemReason(GetLastError());
    }
    if (!why.empty()) {
        throw EInOutError(
            AppendErrorText(AppendFailure::WriteFailed, path, CutBack(handle, sizeBefore, why)));
    }
    if (!file.Close()) {
        throw EInOutError(
            AppendErrorText(AppendFailure::CloseFailed, path, SystemReason(GetLastError())));
    }
}

LockedLogReader::LockedLogReader(const std::string& path)
    : handle_(reinterpret_cast<std::intptr_t>(OpenAndLock(path, GENERIC_READ, 0)))
{}

LockedLogReader::~LockedLogReader() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::string LockedLogReader::ReadAt(std::uint64_t offset, std::size_t count) const
{
    std::string bytes(count, '\0');
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), bytes.data(), static_cast<DWORD>(count), &got,
                  &at)) {
        got = 0;
    }
    bytes.resize(got);
    return bytes;
}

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
    saver.process = GetCurrentProcessId();
    return saver;
}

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

namespace {

// A failed step of a delivery: removes the half-made file and reports.
[[noreturn]] void DeliveryFailed(const std::string& folder, const std::wstring& tmpPath,
                                 const std::string& step, const std::string& reason)
{
    if (!tmpPath.empty()) {
        DeleteFileW(tmpPath.c_str());
    }
    throw EInOutError(DeliveryErrorText(folder, step + ": " + reason));
}

} // namespace

void WriteNewFile(const std::string& folder, const std::string& path, std::string_view bytes)
{
    const std::wstring wide = Widen(path);
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DeliveryFailed(folder, {}, "файл в «tmp» не создаётся", SystemReason(GetLastError()));
    }
    FileHandle file(handle);
    // An open file cannot be deleted, so it is closed before cleaning up.
    const auto failed = [&](const std::string& step, const std::string& reason) {
        file.Close();
        DeliveryFailed(folder, wide, step, reason);
    };
    if (const std::string why = WriteWholeAtEnd(handle, bytes); !why.empty()) {
        failed("запись не удалась", why);
    }
    if (!FlushFileBuffers(handle)) {
        failed("сброс на диск не удался", SystemReason(GetLastError()));
    }
    if (!file.Close()) {
        DeliveryFailed(folder, wide, "файл не закрывается", SystemReason(GetLastError()));
    }
}

// Who may read the entry is the folder's business on Windows: the share's
// "drop box" permissions give the teacher alone read access, and the outbox
// lies in the user's own profile.
void DeliverFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 DeliveryReaders /*readers*/)
{
    // A temporary name of its own for every attempt: the deliverer's number
    // keeps two programs that deliver the same waiting entry apart, and the
    // count keeps a retry clear of a file an interrupted attempt left behind.
    static std::atomic<unsigned> attempts{0};
    const std::string tmpPath = folder + "\\tmp\\" + name + "." +
                                std::to_string(GetCurrentProcessId()) + "." +
                                std::to_string(attempts++);
    const std::wstring wideTmp = Widen(tmpPath);
    const std::wstring newPath = Widen(folder + "\\new\\" + name);
    WriteNewFile(folder, tmpPath, bytes);
    // Without MOVEFILE_REPLACE_EXISTING: a name delivered before keeps its
    // first copy.
    if (MoveFileExW(wideTmp.c_str(), newPath.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        DeleteFileW(wideTmp.c_str());
        return;
    }
    DeliveryFailed(folder, wideTmp, "перенос в «new» не удался", SystemReason(code));
}

// NTFS and the file servers keep their own journal of names; a folder has
// nothing of its own to flush from here.
void SyncFolder(const std::string& /*folder*/) {}
