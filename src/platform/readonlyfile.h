#pragma once
// A file opened once for reading at any offset, from any thread. Opening
// never waits: a FIFO or a device opens at once and is then refused by a
// check of the opened file itself, so nothing can be swapped in between a
// check by name and the open.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

enum class OpenFailure { None, NotFound, AccessDenied, Directory, NotRegularFile, Other };

class ReadOnlyFile {
public:
    // `utf8Path` relative to the working directory or absolute. On failure
    // failure() says why and nothing is held open.
    explicit ReadOnlyFile(const std::string& utf8Path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    OpenFailure failure() const { return failure_; }
    // The size when the file was opened.
    std::uint64_t size() const { return size_; }
    // Up to `count` bytes from `offset`; fewer only at the end of the file,
    // nothing on a read error. Keeps no file position, so threads may share it.
    std::optional<std::size_t> ReadAt(std::uint64_t offset, unsigned char* into, std::size_t count) const;

private:
    std::intptr_t handle_ = -1; // a descriptor, or a Windows handle
    std::uint64_t size_ = 0;
    OpenFailure failure_ = OpenFailure::None;
};
