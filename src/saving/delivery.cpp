#include "saving/delivery.h"

#include <atomic>

#include "base/appenderrors.h"
#include "base/errors.h"
#include "platform/identity.h"

namespace {

// A failed step of a delivery: removes the half-made file (closed already,
// since an open file cannot be removed on Windows) and reports.
[[noreturn]] void DeliveryFailed(FileSystem& files, const std::string& folder,
                                 const std::string& madePath, const std::string& step,
                                 const std::string& reason)
{
    if (!madePath.empty()) {
        files.Remove(madePath);
    }
    throw EInOutError(DeliveryErrorText(folder, step + ": " + reason));
}

// Creates `path` for `readers` and writes `bytes` into it, flushed to disk.
void CreateFlushedFile(FileSystem& files, const std::string& folder, const std::string& path,
                       std::string_view bytes, DeliveryReaders readers)
{
    FileError error;
    OwnedFile file(files, files.CreateNew(path, readers, error));
    if (error) {
        DeliveryFailed(files, folder, {}, "файл в «tmp» не создаётся", error.reason);
    }
    const auto failed = [&](const std::string& step, const std::string& reason) {
        file.Close();
        DeliveryFailed(files, folder, path, step, reason);
    };
    // Set again after creating: the user's umask must not take the
    // teacher's read access away.
    if ((error = files.SetReaders(file.handle(), readers))) {
        failed("права файла не устанавливаются", error.reason);
    }
    if ((error = files.WriteAtEnd(file.handle(), bytes))) {
        failed("запись не удалась", error.reason);
    }
    if ((error = files.Flush(file.handle()))) {
        failed("сброс на диск не удался", error.reason);
    }
    if ((error = file.Close())) {
        DeliveryFailed(files, folder, path, "файл не закрывается", error.reason);
    }
}

// Puts the file in place only where the name is free; a file system
// without hard links gets a rename, which replaces.
void PlaceWithoutReplacing(FileSystem& files, const std::string& folder, const std::string& tmpPath,
                           const std::string& newPath)
{
    const FileError linked = files.LinkWithoutReplacing(tmpPath, newPath);
    if (!linked || linked.kind == FileErrorKind::AlreadyExists) {
        // AlreadyExists: delivered before, and left as it was. (Windows
        // moved it, and finds nothing left to remove.)
        files.Remove(tmpPath);
        return;
    }
    if (linked.kind != FileErrorKind::NoHardLinks) {
        DeliveryFailed(files, folder, tmpPath, "перенос в «new» не удался", linked.reason);
    }
    if (const FileError renamed = files.Rename(tmpPath, newPath)) {
        DeliveryFailed(files, folder, tmpPath, "перенос в «new» не удался", renamed.reason);
    }
}

} // namespace

void DeliverFile(const std::string& folder, const std::string& name, std::string_view bytes,
                 DeliveryReaders readers, FileSystem& files)
{
    // A temporary name of its own for every attempt: the deliverer's number
    // keeps two programs that deliver the same waiting entry apart, and the
    // count keeps a retry clear of a file an interrupted attempt left behind
    // (a pupil cannot list tmp/ to clear it).
    static std::atomic<unsigned> attempts{0};
    const std::string tmpPath = folder + "/tmp/" + name + "." +
                                std::to_string(CurrentProcessNumber()) + "." +
                                std::to_string(attempts++);
    CreateFlushedFile(files, folder, tmpPath, bytes, readers);
    PlaceWithoutReplacing(files, folder, tmpPath, folder + "/new/" + name);
}

void WriteNewFile(const std::string& folder, const std::string& path, std::string_view bytes,
                  FileSystem& files)
{
    CreateFlushedFile(files, folder, path, bytes, DeliveryReaders::OwnerOnly);
}

void SyncFolder(const std::string& folder, FileSystem& files)
{
    if (const FileError error = files.FlushFolder(folder)) {
        const std::string step = error.kind == FileErrorKind::Failed
                                     ? "сброс папки на диск не удался"
                                     : "папка не открывается";
        throw EInOutError(DeliveryErrorText(folder, step + ": " + error.reason));
    }
}
