#include "saving/logappend.h"

#include <optional>

#include "base/appenderrors.h"
#include "base/errors.h"

namespace {

// The Russian message for a log that could not be opened, sized up or
// locked; nothing is written then.
[[noreturn]] void ThrowOpenError(const std::string& path, const FileError& error)
{
    switch (error.kind) {
    case FileErrorKind::NotFound: throw EFOpenError(AppendErrorText(AppendFailure::NotFound, path));
    case FileErrorKind::AccessDenied:
        throw EFOpenError(AppendErrorText(AppendFailure::AccessDenied, path, error.reason));
    case FileErrorKind::NotRegularFile:
        throw EFOpenError(AppendErrorText(AppendFailure::NotRegularFile, path));
    case FileErrorKind::Busy: throw EFOpenError(AppendErrorText(AppendFailure::Busy, path));
    default: throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, error.reason));
    }
}

std::uint64_t SizeOrThrow(FileSystem& files, const OwnedFile& file, const std::string& path)
{
    std::uint64_t size = 0;
    if (const FileError error = files.SizeOf(file.handle(), size)) {
        ThrowOpenError(path, error);
    }
    return size;
}

// Cuts the file back to its length before this append; returns `reason`,
// extended when that failed.
std::string CutBack(FileSystem& files, const OwnedFile& file, std::uint64_t sizeBefore,
                    const std::string& reason)
{
    if (const FileError error = files.Truncate(file.handle(), sizeBefore)) {
        return WithCutBackFailure(reason, error.reason);
    }
    return reason;
}

// How often a save follows a log that is replaced while it waits for it.
constexpr int kReplacedLogRetries = 5;

bool IsFileAtPath(FileSystem& files, const OwnedFile& file, const std::string& path)
{
    const std::optional<FileIdentity> locked = files.IdentityOf(file.handle());
    const std::optional<FileIdentity> atPath = files.IdentityAt(path);
    return locked && atPath && *locked == *atPath;
}

// Opens the log as `mode` and locks it as `lock`, then makes sure the
// locked file is still the one at `path`: a file renamed into its place
// while we waited would otherwise take nothing of what we write. (On
// Windows the open log cannot be replaced, so the check always finds it.)
OwnedFile OpenAndLockFileAtPath(FileSystem& files, const std::string& path, OpenMode mode,
                                LockKind lock)
{
    for (int attempt = 0; attempt < kReplacedLogRetries; ++attempt) {
        FileError error;
        OwnedFile file(files, files.Open(path, mode, error));
        if (error) {
            ThrowOpenError(path, error);
        }
        SizeOrThrow(files, file, path); // refuse a device before waiting for it
        if ((error = files.Lock(file.handle(), lock))) {
            ThrowOpenError(path, error);
        }
        if (IsFileAtPath(files, file, path)) {
            return file;
        }
    }
    throw EFOpenError(AppendErrorText(AppendFailure::OpenFailed, path, kReplacedWhileWaiting));
}

// True when the file's last byte is not a line break.
bool EndsInTornLine(FileSystem& files, const OwnedFile& file, std::uint64_t size)
{
    char last = '\n';
    return size > 0 && files.ReadAt(file.handle(), size - 1, &last, 1) == 1 && last != '\n';
}

} // namespace

void AppendToExistingFile(const std::string& path, std::string_view bytes,
                          AppendCompanion* companion, FileSystem& files)
{
    OwnedFile file =
        OpenAndLockFileAtPath(files, path, OpenMode::AppendExisting, LockKind::Exclusive);
    // Read under the lock: no other saver can grow the file until it is
    // released, so cutting back to this size erases only our own bytes.
    const std::uint64_t sizeBefore = SizeOrThrow(files, file, path);
    if (companion) {
        companion->BeforeWrite(sizeBefore);
    }
    // The log first: a program that dies in between leaves the queued
    // copy, which the start-up check then finds missing from the log.
    const auto failed = [&](AppendFailure failure, const std::string& why) {
        const std::string reason = CutBack(files, file, sizeBefore, why);
        if (companion) {
            companion->Withdraw();
        }
        throw EInOutError(AppendErrorText(failure, path, reason));
    };
    if (const FileError error = files.WriteAtEnd(file.handle(), bytes)) {
        failed(AppendFailure::WriteFailed, error.reason);
    }
    if (const FileError error = files.Flush(file.handle())) {
        failed(AppendFailure::FlushFailed, error.reason);
    }
    if (companion) {
        companion->AfterWrite();
    }
    // Closing releases the lock, after the entry is on disk.
    if (const FileError error = file.Close()) {
        throw EInOutError(AppendErrorText(AppendFailure::CloseFailed, path, error.reason));
    }
}

void AppendLineBesideLog(const std::string& path, std::string_view line, const std::string& like,
                         FileSystem& files)
{
    FileError error;
    OwnedFile file(files, like.empty() ? files.Open(path, OpenMode::AppendCreating, error)
                                       : files.OpenBeside(path, like, error));
    if (error) {
        ThrowOpenError(path, error);
    }
    const std::uint64_t sizeBefore = SizeOrThrow(files, file, path);
    // Appended to rather than joined with +, which GCC 12 warns about in a
    // release build for Windows (a false -Wrestrict).
    std::string bytes = EndsInTornLine(files, file, sizeBefore) ? "\n" : "";
    bytes += line;
    error = files.WriteAtEnd(file.handle(), bytes);
    if (!error) {
        error = files.Flush(file.handle());
    }
    if (error) {
        throw EInOutError(AppendErrorText(AppendFailure::WriteFailed, path,
                                          CutBack(files, file, sizeBefore, error.reason)));
    }
    if ((error = file.Close())) {
        throw EInOutError(AppendErrorText(AppendFailure::CloseFailed, path, error.reason));
    }
}

LockedLogReader::LockedLogReader(const std::string& path, FileSystem& files)
    : files_(files),
      file_(OpenAndLockFileAtPath(files, path, OpenMode::ReadExisting, LockKind::Shared))
{}

LockedLogReader::~LockedLogReader() = default;

std::string LockedLogReader::ReadAt(std::uint64_t offset, std::size_t count) const
{
    std::string bytes(count, '\0');
    bytes.resize(files_.ReadAt(file_.handle(), offset, bytes.data(), count));
    return bytes;
}
