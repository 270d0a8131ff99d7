/*
 * Default bodies for the two virtual reads of FileSystem, which PosixFiles inherits; failure comes
 * back as nullopt, without a reason.
 */
#include "platform/files.h"

#include "platform/readonlyfile.h"

// Reading a folder or a small file is alike on every system, through
// readonlyfile.h.

std::optional<std::vector<std::string>> FileSystem::NamesIn(const std::string& folder)
{
    return FolderNames(folder);
}

std::optional<std::string> FileSystem::ReadSmallFile(const std::string& path,
                                                     std::uint64_t maxBytes)
{
    const ReadOnlyFile file(path);
    // Checked before the buffer is allocated, so maxBytes bounds it; exactly maxBytes still
    // passes.
    if (file.failure() != OpenFailure::None || file.size() > maxBytes) {
        return std::nullopt;
    }
    std::string bytes(file.size(), '\0');
    const auto got = file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    // Fewer bytes than the buffer holds means nullopt, never a zero-padded tail.
    if (!got || *got != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}
