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

#include <unistd.h>

#include <set>

#include "everytypetest.h"
#include "qtfolder.h"
#include "core/bank/questionbank.h"
#include "core/resultlog/logentry.h"
#include "platform/readonlyfile.h"
#include "results/questionview.h"
#include "results/resultswindow.h"
#include "results/runview.h"
#include "saving/deliveryname.h"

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

// No column of `table` cut: all within the viewport, none narrower than
// its header's title, and, but for the `flexible` ones (wrapped or elided,
// with a tooltip), none narrower than its contents. The window is kept as
// a picture for a person to look at.
void ExpectColumnsFit(QWidget* window, const QTableView* table, const std::set<int>& flexible,
                      const QString& picture)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->frameGeometry().width() <= window->screen()->availableGeometry().width());
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    const QHeaderView* header = table->horizontalHeader();
    QVERIFY(header->length() <= table->viewport()->width());
    const auto* view = static_cast<const QAbstractItemView*>(table);
    for (int column = 0; column < header->count(); ++column) {
        const QString what =
            QStringLiteral("%1, column %2 (%3)")
                .arg(picture)
                .arg(column)
                .arg(table->model()->headerData(column, Qt::Horizontal).toString());
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                 qPrintable(what + QStringLiteral(": header cut")));
        if (!flexible.contains(column)) {
            QVERIFY2(header->sectionSize(column) >= view->sizeHintForColumn(column),
                     qPrintable(what + QStringLiteral(": contents cut")));
        }
    }
    QVERIFY(window->grab().save(picture + QStringLiteral(".png")));
}

// Test 13 answered as `options` say, with its run record.
RecordedAttempt Answered(const QString& pupil, const std::vector<int>& options)
{
    test t;
    LoadTest(t, 13);
    RecordedAttempt attempt;
    attempt.pupil = pupil;
    attempt.entry = pupil.toUtf8();
    attempt.record.testCode = 13;
    attempt.record.saves = 1;
    attempt.record.starts = {0};
    attempt.record.entrySha256 = EntryHash(attempt.entry.toStdString());
    for (std::size_t k = 0; k < options.size(); ++k) {
        const vopros& q = t.questions[int(k) + 1];
        const std::string* texts[] = {nullptr, &q.answer1, &q.answer2, &q.answer3};
        attempt.record.answers.push_back({int(k) + 1, TextHash(q.text), options[k],
                                          options[k] ? TextHash(*texts[options[k]]) : QString(),
                                          options[k] == q.right, 30});
    }
    return attempt;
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
        // The window with its frame, the name elided to fit.
        QCOMPARE(window.frameGeometry().width(), window.screen()->availableGeometry().width());
        QCOMPARE(window.table()->horizontalScrollBar()->maximum(), 0);
    }

    // At 1280 × 1024 the question view and a pupil's run show each column
    // whole: the question's text wraps, the answers' words are elided.
    void theQuestionWindowsFitTheirColumns()
    {
        QuestionView questions;
        QSignalSpy figures(&questions, &QuestionView::figuresShown);
        questions.setRuns({Answered("A", {3, 1, 1, 3, 2}), Answered("B", {1, 2, 3, 0, 1}),
                           Answered("C", {2, 1, 2, 3, 2})},
                          true);
        QVERIFY(figures.wait(5000));
        ExpectColumnsFit(&questions, questions.table(), {1, 3}, QStringLiteral("questionview"));
        RunView run(QStringLiteral("Иван"), Answered("A", {3, 1, 1, 3, 2}));
        ExpectColumnsFit(&run, run.table(), {1, 2, 3}, QStringLiteral("runview"));
    }

    // A teacher's test's table too, with a long question and a long answer.
    void theTeachersQuestionTableFitsItsColumns()
    {
        auto test = std::make_shared<Test>(EveryTypeTest());
        test->questions[0].text.text = QStringLiteral(
            "Какой город — столица Российской Федерации, её крупнейший город и центр "
            "Московской области, хотя и не входит в неё?");
        test->questions[0].answers[0].text.text =
            QStringLiteral("Санкт-Петербург, бывшая столица Российской империи с 1712 по 1918 год, "
                           "город федерального значения");
        const std::vector<TestRunRecord> runs = {
            RunOfEveryQuestion(*test, {{"q-single", Chosen({"a1"})},
                                       {"q-pairs", Matched({{"e1", "Москва"}})},
                                       {"q-order", Chosen({"f3", "f2", "f1"})}}),
            RunOfEveryQuestion(*test, {{"q-single", Chosen({"a2"})}, {"q-word", Typed("Волга")}}),
        };
        QuestionView questions;
        QSignalSpy figures(&questions, &QuestionView::figuresShown);
        questions.setTeacherTests({{test->title, QStringLiteral("geo.ztest"), test, runs}});
        QVERIFY(figures.wait(5000));
        ExpectColumnsFit(&questions, questions.table(), {1, 5},
                         QStringLiteral("questionview-teacher"));
    }

    // A class folder's long name and many marks: elided, whole in the tooltip.
    void theMainWindowElidesLongMarks()
    {
        const QString folder = home.filePath(QStringLiteral("7а"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        const std::string claimed(60, 'z');
        const DeliveryName delivery{1700000000, 1, 77, "00112233aabbccdd", "pc-01", 13, claimed};
        const QString file = QString::fromStdString(ComposeDeliveryName(delivery));
        QVERIFY(Write(folder + QStringLiteral("/new/") + file, Entry(std::string(120, 'x'), 80)));
        ResultsWindow window;
        window.show();
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(folder, false);
        QVERIFY(shown.wait(5000));
        const QAbstractItemModel* model = window.table()->model();
        const int marks = model->columnCount() - 1;
        const int name = 1;
        ExpectColumnsFit(&window, window.table(), {name, marks}, QStringLiteral("resultswindow"));
        const QString tooltip = model->index(0, marks).data(Qt::ToolTipRole).toString();
        QVERIFY2(tooltip.startsWith(QStringLiteral("сдано от имени другого пользователя (%1)")
                                        .arg(QString::fromStdString(claimed))),
                 qPrintable(tooltip));
        QVERIFY(model->index(0, name)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QString(120, QLatin1Char('x'))));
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
