#pragma once
// GIFT, the plain-text question format of Moodle's documentation:
// categories, titles, comments, escapes, text formats, weights, feedback,
// true/false, choice, short answer, missing word, matching, numbers, and
// descriptions. A comment "// id: …" right before a question carries its
// id through an export and back.
#include <QByteArray>
#include <QString>

#include "testfile/conversion.h"

// `source` is UTF-8; `title` becomes the test's. Throws ETestFileError for
// a source that is not valid UTF-8.
Imported ImportGift(const QByteArray& source, const QString& title);

// Notes what GIFT cannot carry: pictures, ordering questions (skipped), a
// weight, exact case, a question not shuffled.
Exported ExportGift(const Test& test);
