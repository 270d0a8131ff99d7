#include "core/privatefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include "core/fileerrors.h"

QString SavePrivateFile(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    const bool fresh = !QFileInfo::exists(fileName);
    errno = 0;
    // The permissions are set on the file written before it takes the name,
    // so the data is never readable by others, even for a moment.
    if (!file.open(QIODevice::WriteOnly) ||
        (fresh && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        return FileFailureText(file, errno);
    }
    return {};
}
