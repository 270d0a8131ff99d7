#pragma once
// The pictures a test may hold: JPEG, PNG and GIF within the same caps as
// the quiz's own pictures (file size, sides, points), checked from the
// header before a picture is kept, so a test cannot make a reader or the
// run window allocate or decode gigabytes.
#include <QByteArray>
#include <QString>

// Throws ETestFileError naming the picture when `bytes` are not a JPEG,
// PNG or GIF whose kind agrees with the name's extension, or exceed the
// caps. An empty picture is refused too.
void CheckPicture(const QString& name, const QByteArray& bytes);
