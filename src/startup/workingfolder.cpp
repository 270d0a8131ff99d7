/*
 * Makes the folder, brings its pictures in line with the source folder, then creates the log where
 * there is none; the first step that fails ends the work with false.
 */
#include "startup/workingfolder.h"

#include <QDir>
#include <QFile>

#include "base/workingfolder.h"

namespace {

bool SameBytes(const QString& one, const QString& other)
{
    // Sizes are compared first, so files of different length are told apart without reading them.
    QFile first(one);
    QFile second(other);
    return first.size() == second.size() && first.open(QIODevice::ReadOnly) &&
           second.open(QIODevice::ReadOnly) && first.readAll() == second.readAll();
}

bool CopyPicture(const QString& picture, const QString& copy)
{
    if (QFile::exists(copy) && SameBytes(picture, copy))
        return true;
    // QFile::copy does not overwrite, so an outdated copy has to go first.
    QFile::remove(copy);
    return QFile::copy(picture, copy);
}

} // namespace

bool PrepareWorkingFolder(const QString& folder, const QString& pictures)
{
    const QDir working(folder);
    if (!working.mkpath(QStringLiteral(".")))
        return false;
    const QDir source(pictures);
    for (const QString& name : source.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        if (!CopyPicture(source.filePath(name), working.filePath(name)))
            return false;
    }
    // NewOnly refuses a file that exists, so an old log cannot be emptied here.
    QFile log(working.filePath(QLatin1String(kResultLogFile)));
    if (log.exists())
        return true;
    // Owner-only, as the launcher makes it: the log holds pupils' names.
    return log.open(QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
