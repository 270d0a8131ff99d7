#pragma once
// Test files and the sources converted into them, on disk. Reads go
// through one open that follows no link at the path, never waits on a FIFO
// and takes nothing but a regular file, bounded in size; writes make the
// whole new file beside the old one, flush it and rename it into place.
#include <QByteArray>
#include <QString>

#include <cstdint>

#include "testfile/test.h"

// The whole file, when it is a regular file of at most `maxBytes`.
// Throws ETestFileError ("Файл «…»: …", Russian) otherwise.
QByteArray ReadBoundedFile(const QString& path, std::int64_t maxBytes);

// Replaces or makes `path` with `bytes` as a whole or not at all, flushed
// to disk with its folder. Throws ETestFileError naming the file.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

Test ReadTestFile(const QString& path);
void WriteTestFile(const Test& test, const QString& path);
