#pragma once
// What the converters share: the notes they leave for the teacher, one for
// each question skipped or each thing of it that could not be carried over.
#include <QString>

#include <vector>

#include "testfile/test.h"

// Sources and exports are read and written whole; larger sources are
// refused unread.
inline constexpr qint64 kMaxSourceBytes = 128LL * 1024 * 1024;

struct ConversionNote {
    int question =
        0; // the question's number in the source or the test, from 1; 0 for the whole file
    int line = 0; // the source line where it starts, from 1; 0 where the format has none
    QString text; // Russian

    bool operator==(const ConversionNote&) const = default;
};

// "вопрос 3, строка 17: …" as the command line prints it.
QString NoteLine(const ConversionNote& note);

struct Imported {
    Test test; // every question and answer with an id of its own
    std::vector<ConversionNote> notes;
};

struct Exported {
    QByteArray bytes;
    std::vector<ConversionNote> notes;
    int written = 0; // questions written
};

// The text of a UTF-8 source, without a byte order mark and with "\n"
// line ends. Throws ETestFileError naming the line of the first byte that
// is not UTF-8: such a source is refused, never guessed at.
QString SourceText(const QByteArray& source);

// Only the check of SourceText, for a reader that takes the bytes as they
// are (the XML reader decodes them itself): no copy of the whole source.
void CheckUtf8Source(const QByteArray& source);

// Tidies an HTML text of a source into the safe subset; every tag or
// attribute taken out is noted.
RichText SafeText(RichText text, int question, int line, std::vector<ConversionNote>& notes);

// Whether any HTML text of `question` shows a picture.
bool ShowsPicture(const Question& question);
