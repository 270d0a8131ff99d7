/*
 * Chooses the folder an export dialog starts in and keeps the last one used in QSettings between
 * runs.
 */
#include "results/exportfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kExportFolderKey = QStringLiteral("exportFolder");

} // namespace

QString ExportFolder()
{
    const QString last = QSettings().value(kExportFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void RememberExportFolder(const QString& fileName)
{
    // Stored as an absolute path, so it does not depend on a later run's working directory.
    QSettings().setValue(kExportFolderKey, QFileInfo(fileName).absolutePath());
}
