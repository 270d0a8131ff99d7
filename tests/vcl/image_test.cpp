// The image control: header at load, decoding on first paint, failures.
#include <QFile>
#include <QTest>

#include <fstream>
#include <string>

#include "fixture.h"
#include "reading/picturefile.h"
#include "vcl/image.h"
#include "jpegsamples.h"

namespace {
// Built with AddressSanitizer, freed memory is not given back at once.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kFreedMemoryKeptBack = true;
#else
constexpr bool kFreedMemoryKeptBack = false;
#endif

QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void Write(const QString& name, const std::vector<unsigned char>& bytes)
{
    Write(name, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

long long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

JpegOptions Photo()
{
    JpegOptions options;
    options.width = 4000;
    options.height = 3000;
    return options;
}

bool AllOneColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}
} // namespace

class ImageTest : public QObject {
    Q_OBJECT
    ProgramFixture program;
    std::unique_ptr<TImage> image;

private slots:
    void init()
    {
        program.Start();
        image = std::make_unique<TImage>();
        image->setAutoSize(true);
        image->setGeometry(10, 20, 21, 24);
    }
    void cleanup() { image.reset(); }

    void takesThePictureSizeKeepingItsPlace()
    {
        image->LoadFromFile(QStringLiteral("1151.jpg"));
        const JpegPicture picture = LoadPictureFile("1151.jpg");
        QCOMPARE(image->geometry(), QRect(10, 20, picture.width(), picture.height()));
        QCOMPARE(image->Bitmap().size(), image->size());
    }

    // A 4000 × 3000 picture stretched into 300 × 200 points is decoded at
    // the eighth that covers the control's device pixels: at a device pixel
    // ratio of 1, 1/8 (500 × 375); of 2, 2/8. It is decoded again when the
    // control grows to 1400 × 1000, not when it shrinks; unstretched, only
    // what the control shows. (Also run with QT_SCALE_FACTOR=2.)
    void aStretchedPictureDecodesAtItsShownSize()
    {
        const bool hidpi = image->devicePixelRatioF() > 1.5;
        Write(QStringLiteral("photo.jpg"), EncodeJpeg(Photo()));
        image->setAutoSize(false);
        image->setStretch(true);
        image->resize(300, 200);
        image->LoadFromFile(QStringLiteral("photo.jpg"));
        QCOMPARE(image->size(), QSize(300, 200));
        QCOMPARE(image->Bitmap().size(), hidpi ? QSize(1000, 750) : QSize(500, 375));
        QVERIFY(qAbs(image->grab().toImage().pixelColor(150, 100).red() - 200) <= 6);
        image->resize(1400, 1000);
        const QSize grown = hidpi ? QSize(3000, 2250) : QSize(1500, 1125);
        QCOMPARE(image->Bitmap().size(), grown);
        image->resize(100, 100);
        QCOMPARE(image->Bitmap().size(), grown);
        image->setStretch(false);
        QCOMPARE(image->Bitmap().size(), QSize(100, 100));
    }

    // A picture larger than its window is decoded only as far as the window
    // shows it, and further when the window grows.
    void aPictureLargerThanItsWindowDecodesWhatShows()
    {
        Write(QStringLiteral("photo.jpg"), EncodeJpeg(Photo()));
        QWidget window;
        window.resize(300, 200);
        image->setParent(&window);
        image->LoadFromFile(QStringLiteral("photo.jpg"));
        QCOMPARE(image->geometry(), QRect(10, 20, 4000, 3000));
        QCOMPARE(image->Bitmap().size(), QSize(290, 180));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(qAbs(window.grab().toImage().pixelColor(299, 199).red() - 200) <= 6);
        window.resize(500, 400);
        QCOMPARE(image->Bitmap().size(), QSize(490, 380));
        // Stretched while its size follows the picture, as the question's
        // picture is: the same part.
        image->setStretch(true);
        QCOMPARE(image->Bitmap().size(), QSize(490, 380));
        QVERIFY(qAbs(window.grab().toImage().pixelColor(499, 399).red() - 200) <= 6);
        // Stretched into 980 × 760 points, of which the window shows half on
        // each side: 3/8 (1500 × 1125) covers them, 5/8 (2500 × 1875) at a
        // device pixel ratio of 2, and half of that is decoded.
        image->resize(980, 760);
        const bool hidpi = image->devicePixelRatioF() > 1.5;
        QCOMPARE(image->Bitmap().size(), hidpi ? QSize(1250, 938) : QSize(750, 563));
        image->setParent(nullptr);
    }

    void aFailedLoadKeepsThePictureAndSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("mentions");
        QTest::newRow("missing file") << "nowhere.jpg" << QByteArray() << "nowhere.jpg";
        QTest::newRow("not a JPEG header") << "bad.jpg" << QByteArray("GIF89a....") << "bad.jpg";
        QTest::newRow("unknown kind") << "picture.png" << QByteArray("x") << "png";
    }
    void aFailedLoadKeepsThePictureAndSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, mentions);
        if (!content.isEmpty())
            Write(name, content);
        image->LoadFromFile(QStringLiteral("1121.jpg"));
        const QSize size = image->size();
        const QImage before = image->Bitmap();
        Application->Invoke([&] { image->LoadFromFile(name); });
        QCOMPARE(program.errors.size(), 1);
        QVERIFY2(program.errors[0].contains(mentions), qPrintable(program.errors[0]));
        QCOMPARE(image->size(), size);
        QCOMPARE(image->Bitmap(), before);
    }

    void anEmptyFileLoadsAndLeavesTheSize()
    {
        Write(QStringLiteral("empty.jpg"), QByteArray());
        image->LoadFromFile(QStringLiteral("empty.jpg"));
        QCOMPARE(image->size(), QSize(21, 24));
        QVERIFY(image->Bitmap().isNull());
        image->grab();
    }

    void faultyDataShowsAsFarAsItDecodes()
    {
        const QByteArray whole = ReadAll(QStringLiteral("1151.jpg"));
        Write(QStringLiteral("cut.jpg"), whole.left(whole.size() * 2 / 3));
        image->LoadFromFile(QStringLiteral("cut.jpg")); // the header is sound
        QVERIFY(program.errors.isEmpty());
        image->grab();
        const QImage& bitmap = image->Bitmap();
        QCOMPARE(bitmap.size(), image->size());
        const QColor window = image->palette().color(QPalette::Window);
        QCOMPARE(bitmap.pixelColor(bitmap.width() - 1, bitmap.height() - 1), window);
        QTRY_COMPARE(program.errors.size(), 1); // reported once, after the paint
        QVERIFY(program.errors[0].contains(QStringLiteral("cut.jpg")));
        image->grab();
        QTest::qWait(20);
        QCOMPARE(program.errors.size(), 1);
    }

    // 100 scans that each walk all 371,712 blocks: the window goes on while
    // a helper thread works, and the picture is refused as too costly.
    void aCostlyPictureNeitherStallsTheWindowNorShows()
    {
        Write(QStringLiteral("дорогой.jpg"), BlockWalkingJpeg(8192, 2900, 100));
        image->LoadFromFile(QStringLiteral("дорогой.jpg"));
        QCOMPARE(image->size(), QSize(8192, 2900));
        const QImage first = image->grab(QRect(0, 0, 64, 64)).toImage();
        QVERIFY(!image->HoldsPixels()); // the paint did not wait for the decode
        QVERIFY(AllOneColour(first, image->palette().color(QPalette::Window)));

        QTRY_COMPARE_WITH_TIMEOUT(program.errors.size(), 1, 20000);
        QVERIFY2(program.errors[0].contains(QStringLiteral("«дорогой.jpg»")),
                 qPrintable(program.errors[0]));
        QVERIFY2(program.errors[0].contains(QStringLiteral("слишком трудоёмок")),
                 qPrintable(program.errors[0]));
        const QImage shown = image->grab(QRect(4000, 1000, 64, 64)).toImage();
        QVERIFY(AllOneColour(shown, image->palette().color(QPalette::Window)));
    }

    void aHiddenControlLetsItsPixelsGoAndDecodesWhenShownAgain()
    {
        JpegOptions options;
        options.width = 3000;
        options.height = 2000;
        Write(QStringLiteral("большой.jpg"), EncodeJpeg(options));
        image->LoadFromFile(QStringLiteral("большой.jpg"));
        image->show();
        QVERIFY(QTest::qWaitForWindowExposed(image.get()));
        QTRY_VERIFY_WITH_TIMEOUT(image->HoldsPixels(), 20000);
        const long long shown = ResidentKiB();

        image->hide();
        QVERIFY(!image->HoldsPixels());
        // 3000 × 2000 RGB points are 17.6 MB. AddressSanitizer keeps freed
        // memory back to catch late uses, so there only HoldsPixels() tells.
        if (!kFreedMemoryKeptBack)
            QCOMPARE_LT(ResidentKiB(), shown - 12 * 1024);

        image->show();
        QTRY_VERIFY_WITH_TIMEOUT(image->HoldsPixels(), 20000);
        QVERIFY(qAbs(image->Bitmap().pixelColor(1500, 1000).red() - 200) <= 6);
    }

    void faultyDataIsReportedOnceThoughDrawnAgainAfterHiding()
    {
        const QByteArray whole = ReadAll(QStringLiteral("1151.jpg"));
        Write(QStringLiteral("cut.jpg"), whole.left(whole.size() * 2 / 3));
        image->LoadFromFile(QStringLiteral("cut.jpg"));
        image->show();
        QTRY_COMPARE(program.errors.size(), 1);
        image->hide();
        image->show();
        QTRY_VERIFY(image->HoldsPixels());
        QTest::qWait(20);
        QCOMPARE(program.errors.size(), 1);
    }
};

QTEST_MAIN(ImageTest)
#include "image_test.moc"
