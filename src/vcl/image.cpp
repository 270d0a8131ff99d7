#include "vcl/image.h"

#include "reading/picturefile.h"

#include <QPainter>
#include <QtMath>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "vcl/application.h"

namespace {

// One thread decodes every picture in turn, so only one decode's working
// memory exists at a time, and the window's thread never waits for one.
QThreadPool& DecodingThread()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

// Rows that never decoded show in `fill`.
QImage ImageOf(JpegPicture::Decoded decoded, const QColor& fill)
{
    if (decoded.width <= 0 || decoded.height <= 0)
        return {};
    const unsigned char rgb[3] = {static_cast<unsigned char>(fill.red()),
                                  static_cast<unsigned char>(fill.green()),
                                  static_cast<unsigned char>(fill.blue())};
    const std::size_t rowBytes = std::size_t(decoded.width) * 3;
    const std::size_t decodedBytes = decoded.rgb.size();
    decoded.rgb.resize(rowBytes * std::size_t(decoded.height));
    for (std::size_t i = decodedBytes; i < decoded.rgb.size(); i += 3)
        std::copy_n(rgb, 3, decoded.rgb.data() + i);
    // The image takes the decoded rows over instead of copying them.
    auto* pixels = new std::vector<unsigned char>(std::move(decoded.rgb));
    return QImage(
        pixels->data(), decoded.width, decoded.height, qsizetype(rowBytes), QImage::Format_RGB888,
        [](void* owned) { delete static_cast<std::vector<unsigned char>*>(owned); }, pixels);
}

} // namespace

// What the picture shows goes into the accessible description.
TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("рисунок"));
    connect(&decoding_, &QFutureWatcherBase::finished, this, &TImage::TakeDecoded);
}

TImage::~TImage() { ForgetPixels(); }

void TImage::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void TImage::LoadFromFile(const QString& fileName)
{
    JpegPicture loaded = LoadPictureFile(fileName.toStdString());
    ForgetPixels();
    picture_ = std::move(loaded);
    faultReported_ = false;
    if (autoSize_ && picture_->width() > 0 && picture_->height() > 0)
        resize(picture_->width(), picture_->height());
    update();
}

// The picture's size on the control: stretched to it, or its own.
QSize TImage::ShownSize() const
{
    return stretch_ ? size() : QSize(picture_->width(), picture_->height());
}

// The picture at `scale`/8 of its size, before any cut.
QSize TImage::ScaledSize(int scale) const
{
    return {ScaledJpegSide(picture_->width(), scale), ScaledJpegSide(picture_->height(), scale)};
}

// The picture is decoded at the smallest eighth of its size that still
// covers its shown size in device pixels (Qt scales that down smoothly), and
// only as far to the right and down as the window shows it.
JpegPart TImage::PartToShow() const
{
    if (!picture_ || picture_->empty())
        return {};
    const QSize shown = ShownSize();
    if (shown.isEmpty())
        return {1, 0, 0};
    const qreal ratio = devicePixelRatioF();
    const int scale = JpegScaleToFill(picture_->width(), picture_->height(),
                                      qCeil(shown.width() * ratio), qCeil(shown.height() * ratio));
    const QSize scaled = ScaledSize(scale);
    const QRect inWindow = rect() & QRect(mapFrom(window(), QPoint(0, 0)), window()->size());
    const auto needed = [](int visible, int decoded, int onScreen) {
        return int(qCeil(qreal(visible) * decoded / onScreen));
    };
    const JpegHeader part =
        JpegPartSize({picture_->width(), picture_->height()},
                     {scale, needed(inWindow.right() + 1, scaled.width(), shown.width()),
                      needed(inWindow.bottom() + 1, scaled.height(), shown.height())});
    return {scale, part.width, part.height};
}

// Pixels decoded smaller or shorter than the control now shows are decoded
// again; the ones held stay on show until the new ones are ready.
void TImage::DecodeIfNeeded()
{
    const JpegPart part = PartToShow();
    const bool grown = part.scale > decodedPart_.scale || part.width > decodedPart_.width ||
                       part.height > decodedPart_.height;
    if (pixels_ == Pixels::None || (pixels_ == Pixels::Ready && grown))
        StartDecoding(part);
}

const QImage& TImage::Bitmap()
{
    DecodeIfNeeded();
    if (pixels_ == Pixels::Decoding) {
        decoding_.waitForFinished();
        TakeDecoded();
    }
    return bitmap_;
}

void TImage::StartDecoding(const JpegPart& part)
{
    decodedPart_ = part;
    if (!picture_ || picture_->empty()) {
        pixels_ = Pixels::Ready;
        return;
    }
    pixels_ = Pixels::Decoding;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    const QColor fill = palette().color(QPalette::Window);
    decoding_.setFuture(
        QtConcurrent::run(&DecodingThread(), [picture = *picture_, cancel = cancel_, fill, part] {
            JpegPicture::Decoded decoded = picture.decode(cancel.get(), part);
            if (decoded.cancelled)
                return Drawn{};
            const QString fault = QString::fromStdString(decoded.error);
            return Drawn{ImageOf(std::move(decoded), fill), fault, part.scale};
        }));
}

// Faulty picture data shows as far as it decodes, the rest in the window
// colour, and is reported once per loaded picture, after the paint that
// found it.
void TImage::TakeDecoded()
{
    // A finish from a decode that was let go of, or one already taken.
    if (pixels_ != Pixels::Decoding || !decoding_.isFinished())
        return;
    Drawn drawn = decoding_.result();
    pixels_ = Pixels::Ready;
    decoding_.setFuture({});
    bitmap_ = std::move(drawn.image);
    bitmapScale_ = drawn.scale;
    update();
    if (!drawn.fault.isEmpty() && !faultReported_) {
        faultReported_ = true;
        QTimer::singleShot(0, this, [fault = drawn.fault] { Application->ShowException(fault); });
    }
}

void TImage::ForgetPixels()
{
    if (pixels_ == Pixels::Decoding) {
        cancel_->store(true);
        decoding_.setFuture({});
    }
    bitmap_ = QImage();
    pixels_ = Pixels::None;
}

void TImage::paintEvent(QPaintEvent*)
{
    DecodeIfNeeded();
    QPainter painter(this);
    if (pixels_ == Pixels::Decoding && bitmap_.isNull()) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    if (bitmap_.isNull())
        return;
    // The pixels held cover the top-left part of the picture at their scale.
    const QSize shown = ShownSize();
    const QSize scaled = ScaledSize(bitmapScale_);
    const QRectF target(0, 0, qreal(bitmap_.width()) * shown.width() / scaled.width(),
                        qreal(bitmap_.height()) * shown.height() / scaled.height());
    if (target.size() != QSizeF(bitmap_.size()))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, bitmap_);
}

void TImage::hideEvent(QHideEvent* event)
{
    ForgetPixels();
    QWidget::hideEvent(event);
}
