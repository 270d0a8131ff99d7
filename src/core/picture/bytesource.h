#pragma once
// Where a picture's bytes come from. The decoder reads them piece by piece,
// on whichever thread decodes, so a source is read at an offset and keeps no
// read position of its own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <utility>
#include <optional>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to `count` bytes from `offset` into `into` and returns how
    // many; fewer only at the end. Nothing on a read error.
    virtual std::optional<std::size_t> ReadAt(std::uint64_t offset, unsigned char* into,
                                              std::size_t count) const = 0;
};

// Bytes already in memory.
class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<std::size_t> ReadAt(std::uint64_t offset, unsigned char* into,
                                      std::size_t count) const override
    {
        if (offset >= bytes_.size())
            return 0;
        const std::size_t taken = std::min<std::size_t>(count, bytes_.size() - offset);
        std::memcpy(into, bytes_.data() + offset, taken);
        return taken;
    }

private:
    std::vector<unsigned char> bytes_;
};
