#pragma once
// Where run records are kept beside the entries they belong to.

// The local run records: one line each, in the log's folder.
inline constexpr const char* kRunRecordFile = "rezultat-hod.jsonl";
// A run record's name in a class folder: the entry's name and this.
inline constexpr const char* kRunRecordSuffix = ".run";
