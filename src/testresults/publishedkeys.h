#pragma once
// The keyed tests the editor keeps for the pupils' copies it publishes, so
// the teacher may go on editing a test after giving it out and still have
// its copies' runs scored: each kept in the editor's data folder under the
// SHA-256 of the copy made from it.
#include <QByteArray>
#include <QString>

#include "testfile/test.h"

// `published/` in the editor's data folder (QStandardPaths' AppDataLocation
// of zachet-editor), found from either program's own data folder: both are
// the organization's, "zachet". Empty where the system names no data folder.
QString PublishedKeysFolder();

// The archive of the pupils' copy of `keyed`, as it is published: the same
// bytes whenever it is made from the same test (see WriteTestContainer).
QByteArray PupilsCopyArchive(const Test& keyed, const QString& fileName);

// Keeps the archive `keyed` as the key of the copy whose archive has
// `copySha256`, written whole and readable by the teacher alone, in a
// folder only the teacher may enter. Throws ETestFileError (Russian,
// naming the file).
void KeepPublishedKey(const QByteArray& keyed, const QString& copySha256);
