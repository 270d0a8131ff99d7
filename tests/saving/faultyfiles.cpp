/*
 * Passes file calls on to another file system while noting each one and planting at most one
 * fault. Every override first asks Goes, which records the call, counts it against the plan and
 * decides whether it may be made; on refusal the caller gets an error or an empty result. Handles
 * are tied to their paths when opened, so that later calls on a handle can be recorded by path.
 * Once a stop has struck, Goes refuses everything, and only closing still reaches the real system.
 */
#include "faultyfiles.h"

const char* NameOf(FileCall call)
{
    switch (call) {
    case FileCall::Any: return "any";
    case FileCall::Open: return "Open";
    case FileCall::CreateNew: return "CreateNew";
    case FileCall::SetReaders: return "SetReaders";
    case FileCall::Lock: return "Lock";
    case FileCall::IdentityOf: return "IdentityOf";
    case FileCall::IdentityAt: return "IdentityAt";
    case FileCall::SizeOf: return "SizeOf";
    case FileCall::WriteAtEnd: return "WriteAtEnd";
    case FileCall::ReadAt: return "ReadAt";
    case FileCall::Flush: return "Flush";
    case FileCall::Truncate: return "Truncate";
    case FileCall::Close: return "Close";
    case FileCall::Remove: return "Remove";
    case FileCall::LinkWithoutReplacing: return "LinkWithoutReplacing";
    case FileCall::Rename: return "Rename";
    case FileCall::MakeFolder: return "MakeFolder";
    case FileCall::KeepToOwner: return "KeepToOwner";
    case FileCall::FlushFolder: return "FlushFolder";
    case FileCall::NamesIn: return "NamesIn";
    case FileCall::ReadSmallFile: return "ReadSmallFile";
    }
    return "?";
}

// Only a reference to the system is kept, so it must outlive this object.
FaultyFiles::FaultyFiles(FilePlan plan, FileSystem& system)
    : plan_(std::move(plan)), system_(system)
{}

bool FaultyFiles::Goes(FileCall call, const std::string& path, FileError& error)
{
    // Recorded before any decision, so made() also holds the calls that were refused.
    made_.push_back({call, path});
    // The order of the conditions matters: the counter rises only for calls of the planned kind.
    // With WriteAtEnd and nth 2, the calls Open, WriteAtEnd, Flush, WriteAtEnd fault at the
    // fourth. The count then moves past nth, so a failure strikes once and later calls go through;
    // nth 0 never matches.
    if (!stopped_ && plan_.action != FilePlan::Action::None &&
        (plan_.call == FileCall::Any || plan_.call == call) && ++counted_ == plan_.nth) {
        faulted_ = true;
        stopped_ = plan_.action == FilePlan::Action::Stop;
        // A stop falls through to the check below, so the call it strikes fails with the same
        // error as those after it.
        if (!stopped_) {
            error = plan_.error;
            return false;
        }
    }
    if (stopped_) {
        error = {FileErrorKind::Failed, "программа остановлена"};
        return false;
    }
    // error is left untouched here, which Flush and FlushFolder rely on to report success.
    return true;
}

bool FaultyFiles::Goes(FileCall call, FileHandle file, FileError& error)
{
    // A handle not opened through this object, or already closed, is recorded with an empty path
    // rather than refused.
    const auto known = paths_.find(file);
    return Goes(call, known == paths_.end() ? std::string() : known->second, error);
}

FileHandle FaultyFiles::Opened(FileHandle file, const std::string& path)
{
    // A failed open must not enter the map, or later calls on kNoFile would be recorded under that
    // path.
    if (file != kNoFile)
        paths_[file] = path;
    return file;
}

FileHandle FaultyFiles::Open(const std::string& path, OpenMode mode, FileError& error)
{
    if (!Goes(FileCall::Open, path, error))
        return kNoFile;
    return Opened(system_.Open(path, mode, error), path);
}

// Counted as an open: it is one, of a file beside the log.
FileHandle FaultyFiles::OpenBeside(const std::string& path, const std::string& like,
                                   FileError& error)
{
    if (!Goes(FileCall::Open, path, error))
        return kNoFile;
    return Opened(system_.OpenBeside(path, like, error), path);
}

FileHandle FaultyFiles::CreateNew(const std::string& path, DeliveryReaders readers,
                                  FileError& error)
{
    if (!Goes(FileCall::CreateNew, path, error))
        return kNoFile;
    return Opened(system_.CreateNew(path, readers, error), path);
}

FileError FaultyFiles::SetReaders(FileHandle file, DeliveryReaders readers)
{
    FileError error;
    return Goes(FileCall::SetReaders, file, error) ? system_.SetReaders(file, readers) : error;
}

FileError FaultyFiles::Lock(FileHandle file, LockKind kind)
{
    FileError error;
    return Goes(FileCall::Lock, file, error) ? system_.Lock(file, kind) : error;
}

std::optional<FileIdentity> FaultyFiles::IdentityOf(FileHandle file)
{
    FileError error;
    // The planned error is lost here, as the return type has no room for it; the caller sees only
    // that there is no identity.
    return Goes(FileCall::IdentityOf, file, error) ? system_.IdentityOf(file) : std::nullopt;
}

std::optional<FileIdentity> FaultyFiles::IdentityAt(const std::string& path)
{
    FileError error;
    return Goes(FileCall::IdentityAt, path, error) ? system_.IdentityAt(path) : std::nullopt;
}

FileError FaultyFiles::SizeOf(FileHandle file, std::uint64_t& size)
{
    FileError error;
    // On a fault size keeps whatever the caller had in it.
    return Goes(FileCall::SizeOf, file, error) ? system_.SizeOf(file, size) : error;
}

FileError FaultyFiles::WriteAtEnd(FileHandle file, std::string_view bytes)
{
    FileError error;
    return Goes(FileCall::WriteAtEnd, file, error) ? system_.WriteAtEnd(file, bytes) : error;
}

std::size_t FaultyFiles::ReadAt(FileHandle file, std::uint64_t offset, char* into,
                                std::size_t count)
{
    FileError error;
    // A fault looks like a read of no bytes; the planned error does not reach the caller.
    return Goes(FileCall::ReadAt, file, error) ? system_.ReadAt(file, offset, into, count) : 0;
}

FileError FaultyFiles::Flush(FileHandle file)
{
    FileError error;
    // The result of Goes can be ignored: error is still default-made when the call may go, and
    // filled in when it may not.
    Goes(FileCall::Flush, file, error);
    return error;
}

FileError FaultyFiles::Truncate(FileHandle file, std::uint64_t size)
{
    FileError error;
    return Goes(FileCall::Truncate, file, error) ? system_.Truncate(file, size) : error;
}

// Made even when it fails or the program has stopped: the handle is gone
// either way, and a killed program's files are closed by the system.
FileError FaultyFiles::Close(FileHandle file)
{
    FileError error;
    const bool goes = Goes(FileCall::Close, file, error);
    // Must come after Goes, which looks the path up by this handle; forgetting it keeps a reused
    // handle number from carrying the old path.
    paths_.erase(file);
    const FileError closed = system_.Close(file);
    // A planted error takes precedence over what the real close reported.
    return goes ? closed : error;
}

FileError FaultyFiles::Remove(const std::string& path)
{
    FileError error;
    return Goes(FileCall::Remove, path, error) ? system_.Remove(path) : error;
}

FileError FaultyFiles::LinkWithoutReplacing(const std::string& from, const std::string& to)
{
    FileError error;
    // Recorded under the new name, not the existing one, so a test looking through made() has to
    // search for the target.
    return Goes(FileCall::LinkWithoutReplacing, to, error) ? system_.LinkWithoutReplacing(from, to)
                                                           : error;
}

FileError FaultyFiles::Rename(const std::string& from, const std::string& to)
{
    FileError error;
    // As with links, the path recorded is the target.
    return Goes(FileCall::Rename, to, error) ? system_.Rename(from, to) : error;
}

FileError FaultyFiles::MakeFolder(const std::string& path)
{
    FileError error;
    return Goes(FileCall::MakeFolder, path, error) ? system_.MakeFolder(path) : error;
}

FileError FaultyFiles::KeepToOwner(const std::string& folder)
{
    FileError error;
    return Goes(FileCall::KeepToOwner, folder, error) ? system_.KeepToOwner(folder) : error;
}

FileError FaultyFiles::FlushFolder(const std::string& folder)
{
    FileError error;
    // As in Flush, the folder is never really flushed; only the planted error, if there is one,
    // comes back.
    Goes(FileCall::FlushFolder, folder, error);
    return error;
}

std::optional<std::vector<std::string>> FaultyFiles::NamesIn(const std::string& folder)
{
    FileError error;
    return Goes(FileCall::NamesIn, folder, error) ? system_.NamesIn(folder) : std::nullopt;
}

std::optional<std::string> FaultyFiles::ReadSmallFile(const std::string& path,
                                                      std::uint64_t maxBytes)
{
    FileError error;
    // A refused read gives no value at all, which differs from an empty string for an empty file.
    return Goes(FileCall::ReadSmallFile, path, error) ? system_.ReadSmallFile(path, maxBytes)
                                                      : std::nullopt;
}
