#pragma once
// Moodle XML, the question bank format of Moodle's documentation: the
// types a test holds (multichoice single and multiple, truefalse,
// shortanswer, numerical, matching, ordering, description), categories,
// names, id numbers (which carry a question's id), HTML texts with their
// pictures (<file … encoding="base64">, named in the text as
// @@PLUGINFILE@@/…), feedback, fractions, shuffleanswers, usecase and
// tolerances.
//
// The reader refuses any DOCTYPE, so no entity is ever declared, expanded
// or loaded from outside; it refuses nesting deeper than kMaxXmlDepth and
// a source that is not UTF-8.
#include <QByteArray>
#include <QString>

#include "testfile/conversion.h"

inline constexpr int kMaxXmlDepth = 32;

// Throws ETestFileError for a source that is not well-formed XML, has a
// DOCTYPE, nests too deep or is not UTF-8.
Imported ImportMoodleXml(const QByteArray& source, const QString& title);

Exported ExportMoodleXml(const Test& test);
