#pragma once
// The bytes of a file opened for reading, its size already checked against
// the caller's bound: read once from its start, as many as it held.
#include <QByteArray>

#include <optional>

#include "platform/readonlyfile.h"

// nullopt when the read fails.
std::optional<QByteArray> ReadOpenedFile(const ReadOnlyFile& file);
