#pragma once
// The tests' TemporaryFolder, with the QString paths Qt's classes take.
#include <QDir>
#include <QString>

#include "files.h"

class QtTemporaryFolder {
public:
    explicit QtTemporaryFolder(const std::string& purpose = "test") : folder_(purpose) {}

    QString path() const { return QString::fromStdString(folder_.path().string()); }
    QString filePath(const QString& name) const { return QDir(path()).filePath(name); }

private:
    TemporaryFolder folder_;
};
