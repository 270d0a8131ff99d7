#pragma once
// A class folder holds one delivered entry per file in <folder>/new/ (and
// <folder>/cur/ when a mail-style tool has moved files there). Files whose
// names are not delivery names (scratch, editors' backups) are skipped, and
// <folder>/tmp/ is never read: writers are still busy there.
#include <QString>
#include <QStringList>

#include "resultlog/logreader.h"

// One entry per file, ordered by delivery time; each carries its file name,
// test code, computer and user. A file that holds anything but one whole
// entry is reported among the damaged blocks under its own name.
LogReading ReadClassFolder(const QString& folder, const DateReading& dates);

// The subfolders that hold delivered entries: "new", "cur".
const QStringList& DeliveredSubfolders();

// True when `folder` looks like a class folder (it has new/ or cur/).
bool IsClassFolder(const QString& folder);
