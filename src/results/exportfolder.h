#pragma once
// Where the export and print dialogs of the results program start.
#include <QString>

// The folder last saved into, else the user's documents folder, else home.
// Never the class folder's parent, which belongs to the administrator.
QString ExportFolder();

// Remembers the folder of `fileName` for the next dialog.
void RememberExportFolder(const QString& fileName);
