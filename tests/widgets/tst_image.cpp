// The image control: header at load, decoding on first paint, failures.
#include <QFile>
#include <QTest>

#include "fixture.h"
#include "image.h"

namespace {
// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY returns from this helper only: the test is marked as failed, but its caller
// goes on. The file is closed on return, so the control can load it straight away.
void Write(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

class ImageTest : public QObject {
    Q_OBJECT
    ProgramFixture program;
    // Made after program.Start() and dropped in cleanup(), so the control never outlives the
    // application it was created under.
    std::unique_ptr<TImage> image;

private slots:
    void init()
    {
        program.Start();
        image = std::make_unique<TImage>();
        image->setAutoSize(true);
        // 21 × 24 is the size before any picture; a load that brings no picture must leave it so.
        image->setGeometry(10, 20, 21, 24);
    }
    void cleanup() { image.reset(); }

    void takesThePictureSizeKeepingItsPlace()
    {
        image->LoadFromFile(QStringLiteral("1151.jpg"));
        // The expected size comes from reading the same file apart from the control.
        const JpegPicture picture = JpegPicture::LoadFromFile("1151.jpg");
        QCOMPARE(image->geometry(), QRect(10, 20, picture.width(), picture.height()));
        QCOMPARE(image->Bitmap().size(), image->size());
    }

    void aFailedLoadKeepsThePictureAndSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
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
        // A good picture goes in first, so that there is something for the failed load to keep.
        image->LoadFromFile(QStringLiteral("1121.jpg"));
        const QSize size = image->size();
        const QImage before = image->Bitmap();
        // Invoke hands the failure to the reporter set in Start(), which adds it to program.errors
        // instead of letting it end the test.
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
        // Painting with no picture must work too.
        image->grab();
    }

    void faultyDataShowsAsFarAsItDecodes()
    {
        const QByteArray whole = ReadAll(QStringLiteral("1151.jpg"));
        // Two thirds of the bytes keep the header whole but lose the end of the picture data.
        Write(QStringLiteral("cut.jpg"), whole.left(whole.size() * 2 / 3));
        image->LoadFromFile(QStringLiteral("cut.jpg"));  // the header is sound
        QVERIFY(program.errors.isEmpty());
        image->grab();
        const QImage& bitmap = image->Bitmap();
        QCOMPARE(bitmap.size(), image->size());
        const QColor window = image->palette().color(QPalette::Window);
        // The bottom right corner comes last in the data, so in a cut file it is never decoded and
        // shows the window's colour.
        QCOMPARE(bitmap.pixelColor(bitmap.width() - 1, bitmap.height() - 1), window);
        QTRY_COMPARE(program.errors.size(), 1);  // reported once, after the paint
        QVERIFY(program.errors[0].contains(QStringLiteral("cut.jpg")));
        // A second paint and a short turn of the event loop give a repeated report time to arrive;
        // the count must stay at one.
        image->grab();
        QTest::qWait(20);
        QCOMPARE(program.errors.size(), 1);
    }
};

QTEST_MAIN(ImageTest)
#include "tst_image.moc"
