#pragma once
// Aiken: single-choice questions as plain text. A question is a line of
// text, its options "A." or "A)" one a line, then "ANSWER: X"; blank lines
// between questions.
#include <QByteArray>
#include <QString>

#include "testfile/conversion.h"

// A question that breaks the format is skipped with a note naming its line.
Imported ImportAiken(const QByteArray& source, const QString& title);

// Writes the single-choice questions with one right answer; every other
// question is skipped with a note, and what Aiken cannot carry (names,
// feedback, partial credits, pictures, formatting) is noted.
Exported ExportAiken(const Test& test);
