#pragma once
// Writing a file that holds pupils' names and scores: readable and writable
// by its owner only, whatever the umask, so another account on the
// teacher's computer cannot read it.
#include <QByteArray>
#include <QString>

// Replaces `fileName` with `bytes` at once (no half-written file is ever
// seen), mode 0600. Returns the reason in Russian, empty when written.
QString SavePrivateFile(const QString& fileName, const QByteArray& bytes);
