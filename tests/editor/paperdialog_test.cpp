// The dialog «Печать вариантов…»: the number of variants and the key
// sheets as chosen, a PDF written whole and private when new, a failure
// said in Russian, a pupils' copy offering no key, every control named.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <sys/stat.h>

#include "editor/paperdialog.h"
#include "paperfixture.h"
#include "qtfolder.h"
#include "testfile/pupilcopy.h"

namespace {

// Gives the permission bits of a file, or -1 when stat fails, so a missing file can't pass for one
// with a real mode. The mask drops the file type: a regular file's 0100600 comes out as 0600.
int ModeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

} // namespace

// Qt Test runs each private slot as a separate test. Each one builds its own dialog and folder, so
// none depends on the order they run in.
class PaperDialogTest : public QObject {
    Q_OBJECT

private slots:
    void savesTheVariantsChosenIntoAPrivateFile()
    {
        PaperDialog dialog(PaperTest(), PaperTestPictures());
        dialog.findChild<QSpinBox*>()->setValue(3);
        dialog.findChild<QCheckBox*>()->setChecked(false);
        QtTemporaryFolder dir{"paperdialog"};
        const QString pdf = dir.filePath(QStringLiteral("варианты.pdf"));
        // Under umask 022 a file created with 0666 would end up 0644, so finding 0600 below shows
        // that the save itself narrowed the mode. The umask belongs to the whole process and is
        // put back before the first QCOMPARE, because a failed QCOMPARE returns from the slot at
        // once.
        const mode_t umaskWas = ::umask(022);
        const QString error = dialog.savePdf(pdf);
        ::umask(umaskWas);
        QCOMPARE(error, QString());
        QCOMPARE(ModeOf(pdf), 0600);
        const QString text = PdfText(pdf);
        for (const char* heading : {"Вариант 1", "Вариант 2", "Вариант 3"})
            QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
        QVERIFY(!text.contains(QStringLiteral("Вариант 4")));
        QVERIFY(!text.contains(QStringLiteral("Ключ")));

        // Saved again with the keys: the same variants, their keys after them.
        dialog.findChild<QCheckBox*>()->setChecked(true);
        QCOMPARE(dialog.savePdf(pdf), QString());
        const QString withKeys = PdfText(pdf);
        // The first text up to "Вариант 3", that is variants 1 and 2, must open the second text
        // word for word. A dialog that shuffled afresh on each save would fail here.
        QVERIFY(withKeys.startsWith(text.left(text.indexOf(QStringLiteral("Вариант 3")))));
        QVERIFY(withKeys.contains(QStringLiteral("Ключ к варианту 3")));
    }

    void saysWhyAFileCouldNotBeWritten()
    {
        PaperDialog dialog(PaperTest(), PaperTestPictures());
        QtTemporaryFolder dir{"paperdialog"};
        const QString pdf = dir.filePath(QStringLiteral("нет такой папки/варианты.pdf"));
        // A missing folder, and a folder where the file would go.
        for (const QString& path : {pdf, dir.path()}) {
            const QString error = dialog.savePdf(path);
            // An empty string means success, so it fails this check too: at least one Cyrillic
            // letter has to be there.
            QVERIFY2(error.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))),
                     qPrintable(path + ": " + error));
        }
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(QFileInfo(dir.path()).isDir());
    }

    // A FIFO where the file goes is replaced whole, never written into:
    // no reader would ever come, and the save would wait for ever.
    void replacesAFifoWithoutWaitingOnIt()
    {
        PaperDialog dialog(PaperTest(), PaperTestPictures());
        QtTemporaryFolder dir{"paperdialog"};
        const QString fifo = dir.filePath(QStringLiteral("варианты.pdf"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(dialog.savePdf(fifo), QString());
        // isFile() is false for a FIFO, so the name must now lead to a regular file.
        QVERIFY(QFileInfo(fifo).isFile());
        QVERIFY(PdfText(fifo).contains(QStringLiteral("Вариант 1")));
    }

    void printsOnAPrinter()
    {
        PaperDialog dialog(PaperTest(), PaperTestPictures());
        QtTemporaryFolder dir{"paperdialog"};
        // PDF output to a named file lets print() run with no real printer, and the result can be
        // read back as text.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("принтер.pdf")));
        dialog.print(printer);
        const QString text = PdfText(printer.outputFileName());
        // Nothing was set in the dialog, so this also expects at least two variants and the key
        // sheets by default.
        QVERIFY2(text.contains(QStringLiteral("Вариант 2")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Ключ к варианту 2")));
    }

    void aPupilsCopyOffersNoKey()
    {
        PaperDialog dialog(PupilsCopy(PaperTest()), {});
        auto* keys = dialog.findChild<QCheckBox*>();
        // Both states are checked, since a disabled box can still be ticked.
        QVERIFY(!keys->isEnabled());
        QVERIFY(!keys->isChecked());
        bool told = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            told = told || label->text().contains(QStringLiteral("ключа в ней нет"));
        QVERIFY(told);
    }

    void everyControlIsNamedAndReachedByKeyboard()
    {
        PaperDialog dialog(PaperTest(), PaperTestPictures());
        QWidgetList controls{dialog.findChild<QSpinBox*>(), dialog.findChild<QCheckBox*>()};
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            controls << button;
        // The spin box, the check box and three buttons. A button added to the dialog changes this
        // count.
        QCOMPARE(controls.size(), 5);
        for (QWidget* control : controls) {
            // accessibleName() stays empty until it is set; a button's visible text does not fill
            // it in.
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
        }
        // The count's label is its shortcut.
        bool labelled = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labelled = labelled || label->buddy() == dialog.findChild<QSpinBox*>();
        QVERIFY(labelled);
    }
};

QTEST_MAIN(PaperDialogTest)
#include "paperdialog_test.moc"
