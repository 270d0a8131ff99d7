#include "reading/wholefile.h"

std::optional<QByteArray> ReadOpenedFile(const ReadOnlyFile& file)
{
    QByteArray bytes(qsizetype(file.size()), Qt::Uninitialized);
    const auto got =
        file.ReadAt(0, reinterpret_cast<unsigned char*>(bytes.data()), std::size_t(bytes.size()));
    if (!got)
        return std::nullopt;
    // A file cut short since its size was taken gives what it still holds.
    bytes.truncate(qsizetype(*got));
    return bytes;
}
