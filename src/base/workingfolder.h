#pragma once
// The names of the files the quiz keeps in its working folder, relative to
// it, and of what goes beside a delivered entry. Users' folders hold files of
// these names, so they never change.

// The result log.
inline constexpr const char* kResultLogFile = "rezultat.txt";
// The local run records: one line each, beside the log.
inline constexpr const char* kRunRecordFile = "rezultat-hod.jsonl";
// Entries waiting for the class folder, as a class folder of their own.
inline constexpr const char* kOutboxFolder = "outbox";
// Which questions of which test this account has been shown, and when.
inline constexpr const char* kQuestionsSeenFile = "voprosy-pokazannye.json";
// A run record's name in a class folder: the entry's name and this.
inline constexpr const char* kRunRecordSuffix = ".run";
// The format of a teacher's test's run record (see README, «Запись хода
// теста учителя»), which goes beside its entry or, for a pupils' copy, alone.
inline constexpr const char* kTestRunFormat = "zachet-testrun/1";
