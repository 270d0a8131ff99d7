/*
 * Makes the archive of a pupils' copy and files the keyed archive under that copy's hash. The hash
 * comes from the caller and becomes the file name unchecked against any archive, so it must be
 * that of the published bytes.
 */
#include "testresults/publishedkeys.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/privatefile.h"
#include "testfile/pupilcopy.h"
#include "testfile/testcontainer.h"
#include "testfile/testfileerror.h"

QString PublishedKeysFolder()
{
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (own.isEmpty())
        return {};
    // Steps up from the running program's own folder and down into the editor's, so both programs
    // reach the same place.
    return QDir::cleanPath(own + QStringLiteral("/../zachet-editor/published"));
}

QByteArray PupilsCopyArchive(const Test& keyed, const QString& fileName)
{
    return WriteTestContainer(PupilsCopy(keyed), fileName);
}

void KeepPublishedKey(const QByteArray& keyed, const QString& copySha256)
{
    const QString folder = PublishedKeysFolder();
    // Permissions are set on every call, so a folder that already existed is narrowed to its owner
    // too.
    if (folder.isEmpty() || !QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
        throw ETestFileError(
            QStringLiteral("Папка «%1», где редактор хранит тесты с ответами к опубликованным "
                           "копиям, не создаётся")
                .arg(QDir::toNativeSeparators(folder))
                .toStdString());
    const QString path = QDir(folder).filePath(copySha256 + QStringLiteral(".ztest"));
    // An empty string from SavePrivateFile means success.
    if (const QString error = SavePrivateFile(path, keyed); !error.isEmpty())
        throw ETestFileError(QStringLiteral("Файл «%1»: %2")
                                 .arg(QDir::toNativeSeparators(path), error)
                                 .toStdString());
}
