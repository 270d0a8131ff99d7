#pragma once
// The system's file calls with one fault planted among them, for saves run
// in the test's own process on every system: at the n-th call (of every
// kind, or of one kind) the call fails with a chosen error instead of being
// made, or the program stops there as if it were killed: from that call on
// nothing reaches the disk, every call fails without being made, and only
// the open files are still closed (as the system closes a killed
// program's, releasing their locks). The save then runs on to its end with
// nothing more done, and the disk stays exactly as the kill left it.
// Without a fault it only writes down the calls. Flushes (of a file or a
// folder) are written down and may fail or stop like any call, but are not
// made: no test here cuts the power, and each would cost a round trip to
// the disk.
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

enum class FileCall {
    Any,
    Open,
    CreateNew,
    SetReaders,
    Lock,
    IdentityOf,
    IdentityAt,
    SizeOf,
    WriteAtEnd,
    ReadAt,
    Flush,
    Truncate,
    Close,
    Remove,
    LinkWithoutReplacing,
    Rename,
    MakeFolder,
    KeepToOwner,
    FlushFolder,
    NamesIn,
    ReadSmallFile,
};

const char* NameOf(FileCall call);

struct FilePlan {
    enum class Action { None, Fail, Stop };

    Action action = Action::None;
    FileCall call = FileCall::Any; // which calls count towards `nth`
    int nth = 0; // from 1
    FileError error; // what the failing call says
};

class FaultyFiles final : public FileSystem {
public:
    explicit FaultyFiles(FilePlan plan = {}, FileSystem& system = SystemFiles());

    // One call as it was made: what, and on which path (an open file's
    // path is the one it was opened with).
    struct Made {
        FileCall call;
        std::string path;
    };
    const std::vector<Made>& made() const { return made_; }
    // Whether the planted fault came to pass (the run made n calls).
    bool faulted() const { return faulted_; }

    FileHandle Open(const std::string& path, OpenMode mode, FileError& error) override;
    FileHandle OpenBeside(const std::string& path, const std::string& like,
                          FileError& error) override;
    FileHandle CreateNew(const std::string& path, DeliveryReaders readers,
                         FileError& error) override;
    FileError SetReaders(FileHandle file, DeliveryReaders readers) override;
    FileError Lock(FileHandle file, LockKind kind) override;
    std::optional<FileIdentity> IdentityOf(FileHandle file) override;
    std::optional<FileIdentity> IdentityAt(const std::string& path) override;
    FileError SizeOf(FileHandle file, std::uint64_t& size) override;
    FileError WriteAtEnd(FileHandle file, std::string_view bytes) override;
    std::size_t ReadAt(FileHandle file, std::uint64_t offset, char* into,
                       std::size_t count) override;
    FileError Flush(FileHandle file) override;
    FileError Truncate(FileHandle file, std::uint64_t size) override;
    FileError Close(FileHandle file) override;
    FileError Remove(const std::string& path) override;
    FileError LinkWithoutReplacing(const std::string& from, const std::string& to) override;
    FileError Rename(const std::string& from, const std::string& to) override;
    FileError MakeFolder(const std::string& path) override;
    FileError KeepToOwner(const std::string& folder) override;
    FileError FlushFolder(const std::string& folder) override;
    std::optional<std::vector<std::string>> NamesIn(const std::string& folder) override;
    std::optional<std::string> ReadSmallFile(const std::string& path,
                                             std::uint64_t maxBytes) override;

private:
    // Writes the call down; false, with what it says in `error`, when it is
    // not to be made.
    bool Goes(FileCall call, const std::string& path, FileError& error);
    bool Goes(FileCall call, FileHandle file, FileError& error);
    FileHandle Opened(FileHandle file, const std::string& path);

    FilePlan plan_;
    FileSystem& system_;
    std::vector<Made> made_;
    std::map<FileHandle, std::string> paths_;
    int counted_ = 0;
    bool faulted_ = false;
    bool stopped_ = false;
};
