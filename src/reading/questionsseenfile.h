#pragma once
// The quiz's memory of the questions shown to this account (see
// core/runrecord/questionsseen.h), in a file of its working folder that
// the pupil can edit, delete or put anything in place of: read without
// following a link or waiting on a FIFO and only up to a cap, written whole
// under another name first ("<name>.new"), then renamed over it. Nothing
// here fails aloud: a file that cannot be read or written only costs the
// memory, never the run or its save.
#include <QString>

#include "core/runrecord/questionsseen.h"

// A memory file is a few kilobytes; anything far bigger is not one.
inline constexpr qint64 kMaxQuestionsSeenFile = 64 * 1024;

// What the file at `path` remembers; nothing when it is missing, not a
// regular file, too big or not a memory.
QuestionsSeen ReadQuestionsSeen(const QString& path);

// Takes in what the file at `path` remembers now (another program of this
// account may have added to it) and writes the whole in its place, in
// place of whatever is there (a link is replaced, not followed), readable
// by its owner only.
void KeepQuestionsSeen(const QString& path, QuestionsSeen& seen);
