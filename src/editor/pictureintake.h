#pragma once
// A picture coming into a test: from a file chosen or dropped, from the
// clipboard as a file or as an image (a screenshot, a picture copied from
// a browser or a document). Each is checked by the same bounded decoders
// as the run's before it is kept, and may be scaled down to what a screen
// shows, as the teacher chooses.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The largest picture a run window needs: bigger ones are offered scaled down.
inline constexpr int kScreenWidth = 1600;
inline constexpr int kScreenHeight = 1200;

struct IncomingPicture {
    QString name; // a valid picture name with the extension of its kind
    QByteArray bytes; // JPEG, PNG or GIF
    QSize size;
};

// From a file's bytes; `fileName` gives the name. Throws ETestFileError
// (Russian) for anything the decoders refuse.
IncomingPicture PictureFromBytes(const QString& fileName, const QByteArray& bytes);
// The file at `path`, read bounded, without following a link or waiting on
// a FIFO.
IncomingPicture PictureFromFile(const QString& path);
// An image in memory, kept as PNG.
IncomingPicture PictureFromImage(const QImage& image,
                                 const QString& name = QStringLiteral("picture.png"));

bool LargerThanScreen(QSize size);
// Scaled to fit kScreenWidth × kScreenHeight: a JPEG stays a JPEG, anything
// else becomes a PNG.
IncomingPicture ScaledToScreen(const IncomingPicture& picture);

// "1920 × 1080, 1,2 МБ" for the teacher's choice.
QString PictureSizeText(const IncomingPicture& picture);
