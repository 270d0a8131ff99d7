#pragma once
// test.json, the description of a test inside its file (format
// "zachet-test/1"; README, «Файл теста», gives every field).
#include <QByteArray>
#include <QStringList>

#include "testfile/test.h"

// Compact JSON, UTF-8; fields at their defaults are left out. The
// pictures' bytes are not in it, only their names.
QByteArray TestToJson(const Test& test);

// Reads test.json; `test.pictures` gets the names it lists with empty
// bytes. Throws ETestFileError with the reason (Russian, without a file
// name) for anything that is not a valid test: wrong format, an unknown
// field, a value out of its range, an id twice, unsafe HTML, a picture not
// listed.
Test TestFromJson(const QByteArray& json);

// The same without the checks of TestProblems: a test being written (a
// question with no answers yet, no title) as the editor keeps it between
// saves. Every field is still read and bounded as above.
Test DraftFromJson(const QByteArray& json);

// The problems of a test that break it, in Russian, one a line; none for
// a valid test. The reader and the writers share it.
QStringList TestProblems(const Test& test);
