#include "image.h"

#include <QPainter>
#include <QTimer>

#include "application.h"

// What the picture shows goes into the accessible description.
TImage::TImage(QWidget* parent) : QWidget(parent) { setAccessibleName(QStringLiteral("рисунок")); }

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
    JpegPicture::Decoded decoded = picture_->decode();
    if (decoded.width <= 0 || decoded.height <= 0)
        return;
    const QColor window = palette().color(QPalette::Window);
    const unsigned char fill[3] = {static_cast<unsigned char>(window.red()),
                                   static_cast<unsigned char>(window.green()),
                                   static_cast<unsigned char>(window.blue())};
    const std::size_t rowBytes = std::size_t(decoded.width) * 3;
    for (std::size_t i = rowBytes * std::size_t(decoded.rowsDecoded); i < decoded.rgb.size(); i += 3)
        std::copy_n(fill, 3, decoded.rgb.data() + i);
    // The image takes the decoded rows over instead of copying them.
    auto* pixels = new std::vector<unsigned char>(std::move(decoded.rgb));
    bitmap_ = QImage(
        pixels->data(), decoded.width, decoded.height, qsizetype(rowBytes), QImage::Format_RGB888,
        [](void* owned) { delete static_cast<std::vector<unsigned char>*>(owned); }, pixels);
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
