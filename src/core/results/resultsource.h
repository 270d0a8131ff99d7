#pragma once
// Opening what the teacher names: a result log file or a class folder. Runs
// on a helper thread, so it only reads and reports.
#include <QString>

#include "resultlog/logreader.h"

struct ResultsReading {
    LogReading log;
    bool classFolder = false;
    QString error;   // nothing could be read; the rest is empty
    QString notice;  // read, but worth knowing: empty, no entries, only part shown
};

// A bigger log is read from its last this many bytes (the recent results),
// so memory and time stay bounded; line numbers stay those of the file.
inline constexpr qint64 kMaxLogBytes = 16 * 1024 * 1024;

// A folder without new/ or cur/ that holds "rezultat.txt" (a quiz's working
// folder) opens that file.
ResultsReading ReadResults(const QString& path, const DateReading& dates,
                           qint64 maxBytes = kMaxLogBytes);

// «path» with the system's separators, as messages show it.
QString QuotedPath(const QString& path);
