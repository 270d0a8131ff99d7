#include "editor/publish.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "testfile/pupilcopy.h"
#include "testfile/testfileerror.h"
#include "testfile/testfiles.h"
#include "testrun/testlistwindow.h"

QString ClassTestsFolder(const QString& settingsPath)
{
    // The pupils' list looks in the shared folder first, then in the
    // computer's own tests/: only the first is the class's.
    const QStringList folders = TestFolders(settingsPath);
    return folders.size() > 1 ? folders.first() : QString();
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
    WriteTestFile(pupilsCopy ? PupilsCopy(test) : test, path);
    return path;
}
