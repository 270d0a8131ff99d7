#pragma once
// Whether a run record tells the truth about its entry: each answer's
// "right" worked out again from the question bank, and the number right
// against the entry's score. A pupil who rewrites their own record to look
// better is caught here; one who rewrites both in agreement is not.
#include "core/runrecord/runrecord.h"

// True when every answer the bank knows (by the question's and the
// option's hashes as the record holds them) scored as the bank scores it,
// and the record's right answers give `percent` for its test. An answer to
// a text the bank no longer has (another version of the program) is not
// judged.
bool RecordAgreesWithScore(const RunRecord& record, int percent);
