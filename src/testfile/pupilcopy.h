#pragma once
// The pupils' copy of a test: everything a pupil needs to answer it and
// nothing that tells the answers, in no encoding. Ids stay as they are, so
// a run of the copy is scored with the teacher's own file.
#include "testfile/test.h"

// Takes out every credit, feedback, accepted form, number and tolerance;
// choice answers keep their text; ordering items are listed by id (random,
// so telling nothing of the right order); a matching question keeps its
// prompts and, apart from them, its right-hand texts sorted and without
// ids, so no prompt points at its answer.
Test PupilsCopy(const Test& test);
