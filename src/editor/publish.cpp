#include "editor/publish.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "saving/classfoldersetting.h"
#include "testfile/testcontainer.h"
#include "testfile/testfileerror.h"
#include "testfile/testfiles.h"
#include "testfile/testrun.h"
#include "testresults/publishedkeys.h"

QString ClassTestsFolder(const QString& settingsPath)
{
    return QString::fromStdString(ClassTestsFolder(
        settingsPath.toStdString(), qEnvironmentVariable(kClassFolderVariable).toStdString()));
}

QString PublishedName(const Test& test, const QString& savedAs)
{
    if (!savedAs.isEmpty())
        return QFileInfo(savedAs).completeBaseName() + QStringLiteral(".ztest");
    QString stem = test.title.simplified();
    stem.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")),
                 QStringLiteral("_"));
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    return (stem.isEmpty() ? QStringLiteral("test") : stem.left(100)) + QStringLiteral(".ztest");
}

QString PublishTest(const Test& test, bool pupilsCopy, const QString& folder,
                    const QString& fileName)
{
    if (!QFileInfo(folder).isDir())
        throw ETestFileError(QStringLiteral("Папки тестов класса «%1» нет или она недоступна")
                                 .arg(QDir::toNativeSeparators(folder))
                                 .toStdString());
    const QString path = QDir(folder).filePath(fileName);
    if (!pupilsCopy) {
        WriteTestFile(test, path);
        return path;
    }
    // The copy is made from the key as it reads back, so the results
    // program, making it again from the key kept, gets these very bytes.
    // The key is kept first: no copy is given out that could not be scored.
    const QByteArray keyed = WriteTestContainer(test, path);
    const QByteArray copy = PupilsCopyArchive(ReadTestContainer(keyed, path), path);
    KeepPublishedKey(keyed, Sha256Hex(copy));
    WriteFileAtomically(path, copy);
    return path;
}
