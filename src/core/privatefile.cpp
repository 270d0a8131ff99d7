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
    // Unbuffered, so a full disk fails the write itself: through Qt's buffer
    // the failed flush went unseen and an empty file took the name.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        (fresh && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        return FileFailureText(file, errno);
    }
    return {};
}
