#pragma once
// An image control showing a picture file. Loading reads only the header;
// the picture is decoded when it is first drawn.
#include <QImage>
#include <QWidget>
#include <optional>

#include "picture/jpegpicture.h"

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
public:
    explicit TImage(QWidget* parent = nullptr);

    // Loads a picture file named relative to the working directory. With
    // autoSize the control takes the picture's size when both sides are above
    // 0, keeping its left and top. On failure it throws and keeps the picture
    // and size it had.
    void LoadFromFile(const QString& fileName);

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on) { autoSize_ = on; }
    bool stretch() const { return stretch_; }
    void setStretch(bool on);

    // The decoded picture, decoding it now if it was not yet drawn; null when
    // the control holds no picture.
    const QImage& Bitmap();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Decode();

    std::optional<JpegPicture> picture_;
    QImage bitmap_;
    bool decoded_ = false;
    bool autoSize_ = false;
    bool stretch_ = false;
};
