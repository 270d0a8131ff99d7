#pragma once
// An image control showing a picture file. Loading reads only the header;
// the picture is decoded when it is first drawn, on a helper thread, and its
// place shows the window colour until the pixels are ready. A picture is
// decoded at the size it is shown (in device pixels, up to its own), and
// only as far as the window shows it; again when more of it shows. A hidden
// control lets its pixels go and decodes again when it is drawn next.
#include <QFutureWatcher>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

#include "core/picture/jpegdecoder.h"
#include "core/picture/jpegpicture.h"

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(bool stretch READ stretch WRITE setStretch)
public:
    explicit TImage(QWidget* parent = nullptr);
    ~TImage() override;

    // Loads a picture file named relative to the working directory. With
    // autoSize the control takes the picture's size when both sides are above
    // 0, keeping its left and top. On failure it throws and keeps the picture
    // and size it had.
    void LoadFromFile(const QString& fileName);

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on) { autoSize_ = on; }
    bool stretch() const { return stretch_; }
    void setStretch(bool on);

    // The decoded picture at the size it is shown, decoding it now (and
    // waiting for it) if it is not ready; null when the control holds no
    // picture.
    const QImage& Bitmap();
    // Whether decoded pixels are held right now.
    bool HoldsPixels() const { return !bitmap_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum class Pixels { None, Decoding, Ready };
    // What the helper thread hands back: the picture as shown, and the
    // report of faulty data, if any.
    struct Drawn {
        QImage image;
        QString fault;
        int scale = kJpegFullScale; // of 8
    };

    QSize ShownSize() const;
    QSize ScaledSize(int scale) const;
    JpegPart PartToShow() const;
    void DecodeIfNeeded();
    void StartDecoding(const JpegPart& part);
    void TakeDecoded();
    void ForgetPixels();

    std::optional<JpegPicture> picture_;
    QImage bitmap_;
    Pixels pixels_ = Pixels::None;
    JpegPart decodedPart_; // of the pixels held or being decoded
    int bitmapScale_ = kJpegFullScale; // of the pixels held
    std::shared_ptr<std::atomic<bool>> cancel_;
    QFutureWatcher<Drawn> decoding_;
    bool faultReported_ = false;
    bool autoSize_ = false;
    bool stretch_ = false;
};
