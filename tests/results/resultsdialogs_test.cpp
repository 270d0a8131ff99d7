// The teacher's first export on a 1280 × 1024 screen: the window shows every
// column, the save dialog starts in the documents folder (home without one)
// and then where the last file went. (The name filter takes Ctrl+E for
// itself only under X11's key bindings: e2e case results_export_folder.)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "qtfolder.h"
#include "core/resultlog/logentry.h"
#include "results/questionview.h"
#include "results/resultswindow.h"

namespace {

QByteArray Entry(const std::string& name, int percent)
{
    return QByteArray::fromStdString(ComposeLogEntry("15.01.2006", name, 12, 95, percent));
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Presses Ctrl+E in `field` and answers the save dialog that opens: returns
// the folder it started in, after saving into `saveAs` (or cancelling when
// it is empty). Returns "<no dialog>" when the shortcut opened none.
QString ExportWithShortcut(QWidget* field, const QString& saveAs)
{
    QString startFolder = QStringLiteral("<no dialog>");
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        startFolder = dialog->directory().absolutePath();
        if (saveAs.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(saveAs);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    return startFolder;
}

} // namespace

class ResultsDialogsTest : public QObject {
    Q_OBJECT
    QtTemporaryFolder home{"home"};

    void open(ResultsWindow& window, const QByteArray& log)
    {
        const QString path = home.filePath(QStringLiteral("rezultat.txt"));
        QVERIFY(Write(path, log));
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(path, false);
        QVERIFY(shown.wait(5000));
    }

private slots:
    void initTestCase()
    {
        // Qt's own dialogs, so the test can answer them.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        QSettings().clear();
    }

    void everyColumnFitsOnTheScreen()
    {
        ResultsWindow window;
        window.show();
        const std::string longName(90, 'x');
        open(window, Entry(longName, 80) + Entry("Мария", 100));
        QTRY_COMPARE(window.table()->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(window.width() > 900, "the window did not grow for its columns");
        QVERIFY(window.width() <= window.screen()->availableGeometry().width());
        const QHeaderView* header = window.table()->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(QStringLiteral("header %1 clipped").arg(column)));
        }
    }

    void aTooWideTableStaysOnTheScreen()
    {
        ResultsWindow window;
        window.show();
        open(window, Entry(std::string(400, 'x'), 80));
        QCOMPARE(window.width(), window.screen()->availableGeometry().width());
    }

    void exportStartsInDocumentsThenWhereTheLastFileWent()
    {
        const QString documents = home.filePath(QStringLiteral("Documents"));
        const QString elsewhere = home.filePath(QStringLiteral("отчёты"));
        QVERIFY(QDir().mkpath(documents) && QDir().mkpath(elsewhere));
        ResultsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        open(window, Entry("Иван", 80));
        auto* filter = window.findChild<QLineEdit*>();
        QVERIFY(filter != nullptr);
        filter->setFocus();
        QVERIFY(filter->hasFocus());

        QCOMPARE(ExportWithShortcut(filter, QDir(elsewhere).filePath(QStringLiteral("7а.csv"))),
                 documents);
        QVERIFY(QFile::exists(QDir(elsewhere).filePath(QStringLiteral("7а.csv"))));
        // The window is active again once the dialog has gone.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        filter->setFocus();
        QCOMPARE(ExportWithShortcut(filter, QString()), elsewhere);
        QCOMPARE(filter->text(), QString());
    }

    // Here, as on a school computer without a printer set up, printing can
    // only go into a file: the print dialog offers one in the export folder,
    // from each window that prints.
    void printingWithoutAPrinterOffersAFileInTheExportFolder()
    {
        QSettings().clear();
        const QString documents = home.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));
        ResultsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        open(window, Entry("Иван", 80));
        QString offered = QStringLiteral("<no dialog>");
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            offered = dialog->printer()->outputFileName();
            dialog->reject();
        });
        QTest::keyClick(window.findChild<QTableView*>(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(offered, QDir(documents).filePath(QStringLiteral("результаты.pdf")));

        // The question view prints through the same dialog, under its own name.
        QuestionView* questions = window.showQuestions();
        QPushButton* print = nullptr;
        for (QPushButton* button : questions->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Пе&чать…"))
                print = button;
        }
        QVERIFY(print != nullptr);
        offered = QStringLiteral("<no dialog>");
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            offered = dialog->printer()->outputFileName();
            dialog->reject();
        });
        print->click();
        QCOMPARE(offered, QDir(documents).filePath(QStringLiteral("вопросы.pdf")));
        questions->close();
    }

    void withoutADocumentsFolderExportStartsAtHome()
    {
        QSettings().clear();
        QVERIFY(QDir(home.filePath(QStringLiteral("Documents"))).removeRecursively());
        ResultsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        open(window, Entry("Иван", 80));
        auto* filter = window.findChild<QLineEdit*>();
        filter->setFocus();
        QCOMPARE(ExportWithShortcut(filter, QString()), QDir(home.path()).absolutePath());
    }
};

QTEST_MAIN(ResultsDialogsTest)
#include "resultsdialogs_test.moc"
