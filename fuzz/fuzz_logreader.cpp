// libFuzzer target for the result log reader: any bytes are read without a
// crash, and what comes out keeps its promises (entries and damaged blocks
// in file order, never overlapping).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/resultlog/logreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LogReading reading = ReadLog(bytes, DateReading{DateOrder::DMY, U'.', 2026});
    int lastEntry = 0;
    for (const ResultEntry& entry : reading.entries) {
        // An entry spans at least four lines.
        if (entry.line < lastEntry + 4 && lastEntry != 0)
            std::abort();
        if (entry.line < 1 || entry.age < 0 || entry.seconds < 0 || entry.percent < 0)
            std::abort();
        lastEntry = entry.line;
    }
    int lastDamaged = 0;
    for (const DamagedBlock& block : reading.damaged) {
        if (block.firstLine <= lastDamaged || block.lastLine < block.firstLine)
            std::abort();
        lastDamaged = block.lastLine;
    }
    return 0;
}
