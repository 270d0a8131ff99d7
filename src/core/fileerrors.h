#pragma once
// Why a Qt file operation failed, in Russian: Qt's own error strings are the
// C library's English.
#include <QFileDevice>
#include <QString>

// `errorNumber` is errno as the failed operation left it (set it to 0
// before the operation): the system's reason when there is one, otherwise
// the kind of failure `file` reports (Windows' Qt leaves errno alone).
QString FileFailureText(const QFileDevice& file, int errorNumber);
