#pragma once
// The results program without a window, for scripts: the summary printed,
// one line per test, or the table written to a CSV file, as the window
// would show and export them.
#include <QString>

// Both score the runs of teachers' tests with the keys the window finds by
// itself (the editor's kept keys, the class's tests folder named by the
// classroom settings at `classroomSettings`, see TeacherScoring).

// Prints what the window's summary shows for each test of `source`,
// counting each pupil's last attempt only in a class folder (the window's
// default). Returns the exit status: 0, or 1 when the source cannot be read.
int PrintSummary(const QString& source, const QString& classroomSettings);

// Writes the rows of `source` (of the test named `test`, as the test filter
// names it, when not empty) to `csvFile` as the window's export does, the
// file readable by its owner only. Returns 0, 1 when the source cannot be
// read or the file written, 2 when the source has no such test.
int WriteCsv(const QString& source, const QString& csvFile, const QString& test,
             const QString& classroomSettings);
