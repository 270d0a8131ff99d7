#include "image.h"

#include <QPainter>
#include <QTimer>

#include "application.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void TImage::LoadFromFile(const QString& fileName)
{
    JpegPicture loaded = JpegPicture::LoadFromFile(fileName.toStdString());
    picture_ = std::move(loaded);
    bitmap_ = QImage();
    decoded_ = false;
    setAccessibleDescription(fileName);
    if (autoSize_ && picture_->width() > 0 && picture_->height() > 0)
        resize(picture_->width(), picture_->height());
    update();
}

const QImage& TImage::Bitmap()
{
    if (!decoded_)
        Decode();
    return bitmap_;
}

// Faulty picture data shows as far as it decodes, the rest in the window
// colour, and is reported once, after the paint that found it.
void TImage::Decode()
{
    decoded_ = true;
    if (!picture_ || picture_->empty())
        return;
    const JpegPicture::Decoded decoded = picture_->decode();
    if (decoded.width <= 0 || decoded.height <= 0)
        return;
    QImage image(decoded.width, decoded.height, QImage::Format_RGB888);
    image.fill(palette().color(QPalette::Window));
    const qsizetype rowBytes = qsizetype(decoded.width) * 3;
    for (int y = 0; y < decoded.rowsDecoded; ++y)
        std::copy_n(decoded.rgb.data() + y * rowBytes, rowBytes, image.scanLine(y));
    bitmap_ = std::move(image);
    if (!decoded.error.empty()) {
        const QString message = QString::fromStdString(decoded.error);
        QTimer::singleShot(0, this, [message] { Application->ShowException(message); });
    }
}

void TImage::paintEvent(QPaintEvent*)
{
    const QImage& image = Bitmap();
    if (image.isNull())
        return;
    QPainter painter(this);
    if (stretch_)
        painter.drawImage(rect(), image);
    else
        painter.drawImage(0, 0, image);
}
