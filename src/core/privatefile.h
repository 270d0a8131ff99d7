#pragma once
// Writing a file that holds pupils' names and scores: a new one readable
// and writable by its owner only, whatever the umask, so another account on
// the teacher's computer cannot read it; one saved over keeps the
// permissions the teacher gave it.
#include <QByteArray>
#include <QString>

// Replaces `fileName` with `bytes` at once (no half-written file is ever
// seen), a new file with mode 0600. Returns the reason in Russian, empty when written.
QString SavePrivateFile(const QString& fileName, const QByteArray& bytes);
