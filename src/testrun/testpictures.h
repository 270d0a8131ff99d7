#pragma once
// The pictures of a teacher's test, decoded for the run window off its
// thread: JPEG through the quiz's own bounded decoder, PNG and GIF through
// Qt's readers once their header passed the same caps (see
// testfile/picturecheck.h), with an allocation limit besides.
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>

#include <map>

// The picture, or a null image when it cannot be decoded.
QImage DecodeTestPicture(const QString& name, const QByteArray& bytes);

// All of `pictures` decoded on a thread of the pool.
QFuture<std::map<QString, QImage>> DecodeTestPictures(std::map<QString, QByteArray> pictures);
