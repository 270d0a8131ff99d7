// The teacher's results window on the offscreen platform: a small log and a
// class folder on disk, read, sorted, filtered, summarised, exported, and
// read again as they change.
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "saving/deliveryname.h"
#include "qtfolder.h"
#include "platform/readonlyfile.h"
#include "core/resultlog/logentry.h"
#include "reading/resultsmodel.h"
#include "reading/seenindex.h"
#include "results/questionview.h"
#include "results/resultsproxy.h"
#include "results/resultswindow.h"
#include "results/scorechart.h"
#include "teachertest.h"
#include "testfile/testfiles.h"
#include "testfile/testrun.h"

namespace {

QStringList Choices(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QByteArray Entry(const char* date, const char* name, int age, int seconds, int percent)
{
    return QByteArray::fromStdString(ComposeLogEntry(date, name, age, seconds, percent));
}

// Scores whose text order (100 < 80 < 9) differs from their value order.
QByteArray SmallLog()
{
    return Entry("15.01.2006", "Иван", 12, 95, 80) + Entry("16.01.2006", "Мария", 13, 300, 100) +
           "junk line\r\n" + Entry("17.01.2006", "Петя", 11, 40, 9);
}

void WriteFile(const QString& path, const QByteArray& bytes,
               QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList ShownColumn(const ResultsWindow& window, int column)
{
    QStringList texts;
    const QAbstractItemModel* model = window.table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// The text of a PDF file as pdftotext lays it out, every run of spaces and
// line breaks made one space: a table row is one line of it.
QString PdfText(const QString& pdf)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                     pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("(pdftotext failed)");
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

// Reads and waits until the reading is in the window.
bool WaitForReading(ResultsWindow& window, int timeoutMs = 5000)
{
    QSignalSpy shown(&window, &ResultsWindow::readingShown);
    return shown.wait(timeoutMs);
}

QString SelectedName(const ResultsWindow& window)
{
    const QModelIndexList rows = window.table()->selectionModel()->selectedRows(1);
    return rows.size() == 1 ? rows.front().data().toString()
                            : QStringLiteral("<%1 rows>").arg(rows.size());
}

enum { kDate, kName, kAge, kTime, kScore, kHandedIn, kTest, kComputer, kUser, kMarks };

// More entries than the window ranks on its own thread, so sorting them is
// worked out on a helper thread. Names "Ученик <n>" and scores in orders of
// their own.
constexpr int kBigLogEntries = 3000;

QByteArray BigLog()
{
    QByteArray bytes;
    for (int i = 0; i < kBigLogEntries; ++i) {
        const QByteArray name = QStringLiteral("Ученик %1").arg(i * 7919 % kBigLogEntries).toUtf8();
        bytes += Entry("15.01.2006", name.constData(), 10, i, i * 37 % 101);
    }
    return bytes;
}

// The column's numbers in order (descending: the other way round).
bool NumbersInOrder(const QStringList& texts, Qt::SortOrder order)
{
    for (qsizetype row = 1; row < texts.size(); ++row) {
        const int before = texts[row - 1].toInt(), after = texts[row].toInt();
        if (order == Qt::AscendingOrder ? before > after : before < after)
            return false;
    }
    return !texts.isEmpty();
}

// "Ученик 0", "Ученик 1", ...: names with numbers sort by them.
bool NamesInNumberOrder(const QStringList& names)
{
    for (qsizetype row = 0; row < names.size(); ++row) {
        if (names[row] != QStringLiteral("Ученик %1").arg(row))
            return false;
    }
    return names.size() == kBigLogEntries;
}

// A class folder's delivery name for this account, of the built-in test
// `code` or of the teacher's test `teacherTest`, saved at `seconds`.
QString DeliveredAs(std::int64_t seconds, int code, const char* teacherTest)
{
    DeliveryName name{seconds, 1, 77, "00112233aabbccdd", "pc-1", code, AccountName(geteuid())};
    name.teacherTest = teacherTest;
    return QString::fromStdString(ComposeDeliveryName(name));
}

} // namespace

class ResultsWindowTest : public QObject {
    Q_OBJECT
    QtTemporaryFolder dir{"resultswindow"};
    QtTemporaryFolder dataHome{"data"};
    QString log;

    void open(ResultsWindow& window, const QString& path)
    {
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(path, false);
        QVERIFY(shown.wait(5000));
    }

private slots:
    void initTestCase()
    {
        // The record of delivered entries seen goes to this run's own folder,
        // and its witness (with the settings) too: they are kept together.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dataHome.path() + QStringLiteral("/config")));
    }

    void init()
    {
        log = dir.filePath(QStringLiteral("rezultat.txt"));
        WriteFile(log, SmallLog());
    }

    void readsEntriesDamageSummaryAndChart()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        QCOMPARE(ShownColumn(window, kName), (QStringList{"Иван", "Мария", "Петя"}));
        QCOMPARE(ShownColumn(window, kTime), (QStringList{"95 (1:35)", "300 (5:00)", "40 (0:40)"}));
        QCOMPARE(window.damagedList()->count(), 1);
        QCOMPARE(
            window.damagedList()->item(0)->text(),
            QStringLiteral("Строка 11: посторонний текст, не запись результата — «junk line»"));
        QCOMPARE(window.summaryLabel()->text(),
                 QStringLiteral(
                     "тест не указан: записей 3 · средний 63 % · медиана 80 % · наименьший 9 % · "
                     "наибольший 100 % · оценки 5: 1, 4: 1, 3: 0, 2: 1"));
        QCOMPARE(window.chart()->histogram(), (Histogram{1, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("rezultat.txt, записей: 3 — Результаты тестов"));
    }

    // Tab leaves the table, where the arrows move, and reaches every
    // control and the summary: filters, table, summary, the last-attempt
    // switch, the chart's tabs, and round to the filters.
    void tabGoesThroughTheWholeWindow()
    {
        ResultsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        open(window, log);
        window.lastAttemptsOnly()->setEnabled(true); // as with a class folder
        window.table()->setFocus(Qt::TabFocusReason);
        window.table()->setCurrentIndex(window.table()->model()->index(0, 0));
        QTest::keyClick(window.table(), Qt::Key_Down);
        QCOMPARE(window.table()->currentIndex().row(), 1);

        QList<QWidget*> cycle;
        for (int step = 0; step < 30 && (cycle.isEmpty() || cycle.last() != window.table());
             ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            cycle << QApplication::focusWidget();
        }
        QCOMPARE(cycle.last(), window.table());
        QCOMPARE(cycle.value(0), window.summaryLabel());
        QCOMPARE(cycle.value(1), window.lastAttemptsOnly());
        QCOMPARE(cycle.value(2), window.findChild<QTabBar*>());
        QVERIFY(cycle.indexOf(window.chart()) > 2);
        // The name filter leads the filters, the last stop before the table.
        QCOMPARE(cycle.value(4), window.findChild<QLineEdit*>());
        QCOMPARE(cycle.value(5), window.testFilter());
        QCOMPARE(cycle.value(6), window.dateOf());
        QCOMPARE(cycle.size(), 11);
        // Shift+Tab goes back the same way.
        QTest::keyClick(window.table(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), cycle.value(cycle.size() - 2));
    }

    void sortsByValueOnAHeaderClick()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        QHeaderView* header = window.table()->horizontalHeader();
        const QPoint score(header->sectionViewportPosition(kScore) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, score);
        QCOMPARE(ShownColumn(window, kScore), (QStringList{"9", "80", "100"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, score);
        QCOMPARE(ShownColumn(window, kScore), (QStringList{"100", "80", "9"}));
        window.table()->sortByColumn(kTime, Qt::AscendingOrder);
        QCOMPARE(ShownColumn(window, kName), (QStringList{"Петя", "Иван", "Мария"}));
    }

    // A big table is sorted as a small one, only when its ranks arrive: by
    // number, the other way at a second click, by name with numbers in names
    // by value; the selected entry stays selected.
    void bigTableSortsByEachColumnKind()
    {
        WriteFile(log, BigLog());
        ResultsWindow window;
        window.show();
        open(window, log);
        window.table()->selectRow(5);
        const QString selected = SelectedName(window);
        QHeaderView* header = window.table()->horizontalHeader();
        const QPoint score(header->sectionViewportPosition(kScore) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, score);
        QTRY_VERIFY_WITH_TIMEOUT(NumbersInOrder(ShownColumn(window, kScore), Qt::AscendingOrder),
                                 5000);
        QCOMPARE(SelectedName(window), selected);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, score);
        QTRY_VERIFY_WITH_TIMEOUT(NumbersInOrder(ShownColumn(window, kScore), Qt::DescendingOrder),
                                 5000);
        window.table()->sortByColumn(kName, Qt::AscendingOrder);
        QTRY_VERIFY_WITH_TIMEOUT(NamesInNumberOrder(ShownColumn(window, kName)), 5000);
        QCOMPARE(SelectedName(window), selected);
        QCOMPARE(window.table()->horizontalHeader()->sortIndicatorSection(), kName);
        // The filter keeps the order.
        window.nameFilter()->setText(QStringLiteral("ученик 1"));
        const QStringList names = ShownColumn(window, kName);
        QCOMPARE(names.mid(0, 3), (QStringList{"Ученик 1", "Ученик 10", "Ученик 11"}));
    }

    // A sort asked for while a reading is under way (its result can reach
    // the window only once the test waits): the reading arrives in that
    // order, ranked off the window thread.
    void sortAskedDuringAReadingComesWithIt()
    {
        WriteFile(log, BigLog());
        ResultsWindow window;
        window.show();
        open(window, log);
        WriteFile(log, Entry("18.01.2006", "Ученик 3000", 10, 70, 100), QIODevice::Append);
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(log, false);
        window.table()->sortByColumn(kScore, Qt::DescendingOrder);
        QVERIFY(shown.wait(5000));
        const auto* model = static_cast<const ResultsTableModel*>(window.proxy()->sourceModel());
        QCOMPARE(model->rankedColumn(), std::optional(Column::Score));
        const QStringList scores = ShownColumn(window, kScore);
        QCOMPARE(scores.size(), kBigLogEntries + 1);
        QVERIFY(NumbersInOrder(scores, Qt::DescendingOrder));
    }

    void filtersByNameAndDate()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        window.nameFilter()->setText(QStringLiteral("МАР"));
        QVERIFY(window.nameFilter()->isClearButtonEnabled());
        QCOMPARE(ShownColumn(window, kName), (QStringList{"Мария"}));
        QVERIFY(window.summaryLabel()->text().startsWith(
            QStringLiteral("тест не указан: записей 1 · средний 100 %")));
        QCOMPARE(window.windowTitle(),
                 QStringLiteral("rezultat.txt, записей: 1 из 3 — Результаты тестов"));
        window.nameFilter()->clear();
        window.proxy()->setEntryFilter({{}, QDate(2006, 1, 16), std::nullopt, {}});
        QCOMPARE(ShownColumn(window, kName), (QStringList{"Мария", "Петя"}));
    }

    void appendedEntryArrivesKeepingSortAndSelection()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        window.table()->sortByColumn(kScore, Qt::DescendingOrder);
        window.table()->selectRow(1);
        QCOMPARE(SelectedName(window), QStringLiteral("Иван"));
        WriteFile(log, Entry("18.01.2006", "Оля", 10, 70, 90), QIODevice::Append);
        QVERIFY(WaitForReading(window));
        QCOMPARE(ShownColumn(window, kScore), (QStringList{"100", "90", "80", "9"}));
        QCOMPARE(SelectedName(window), QStringLiteral("Иван"));
    }

    void rewrittenLogKeepsSortAndSelection()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        window.table()->sortByColumn(kScore, Qt::AscendingOrder);
        window.table()->selectRow(2);
        QCOMPARE(SelectedName(window), QStringLiteral("Мария"));
        // Same lines, another first name: not an append, so the table is reset.
        QByteArray changed = SmallLog();
        changed.replace(Entry("15.01.2006", "Иван", 12, 95, 80),
                        Entry("15.01.2006", "Ира", 12, 95, 85));
        WriteFile(log, changed);
        QVERIFY(WaitForReading(window));
        QCOMPARE(ShownColumn(window, kScore), (QStringList{"9", "85", "100"}));
        QCOMPARE(SelectedName(window), QStringLiteral("Мария"));
    }

    void vanishedLogLeavesWhatWasRead()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        QVERIFY(QFile::remove(log));
        QVERIFY(WaitForReading(window));
        QCOMPARE(window.table()->model()->rowCount(), 3);
        QVERIFY2(window.statusLabel()->text().contains(
                     QStringLiteral("не найден. Показаны записи, прочитанные раньше")),
                 qPrintable(window.statusLabel()->text()));
        // It comes back, truncated to one entry.
        WriteFile(log, Entry("19.01.2006", "Новый", 10, 10, 10));
        QTRY_COMPARE_WITH_TIMEOUT(ShownColumn(window, kName), (QStringList{"Новый"}), 5000);
    }

    void pictureGivesAMessageNotACrash()
    {
        const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
        QByteArray jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);
        jpeg += QByteArray(200000, '\x7f');
        WriteFile(picture, jpeg);
        ResultsWindow window;
        window.show();
        open(window, picture);
        QCOMPARE(window.table()->model()->rowCount(), 0);
        QVERIFY(window.statusLabel()->text().contains(
            QStringLiteral("нет ни одной записи результатов")));
        QCOMPARE(window.damagedList()->count(), 1);
    }

    void exportsTheRowsShownAsCsv()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        window.table()->sortByColumn(kScore, Qt::DescendingOrder);
        window.nameFilter()->setText(QStringLiteral("и")); // Иван, Мария
        const QString csv = dir.filePath(QStringLiteral("out.csv"));
        QVERIFY(window.exportCsv(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 "\xEF\xBB\xBF" +
                     QStringLiteral("Дата;Имя;Возраст;Время, с;Время, мин;Результат, %\r\n"
                                    "16.01.2006;Мария;13;300;5,00;100\r\n"
                                    "15.01.2006;Иван;12;95;1,58;80\r\n")
                         .toUtf8());
    }

    void failedExportSaysWhy()
    {
        ResultsWindow window;
        window.show();
        open(window, log);
        QString shown;
        QTimer::singleShot(100, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        QVERIFY(!window.exportCsv(dir.filePath(QStringLiteral("нет/out.csv"))));
        QVERIFY2(shown.startsWith(QStringLiteral("Не удалось сохранить «")), qPrintable(shown));
    }

    // The PDF's text, read back with pdftotext: the summary and every shown
    // row, a name with <, & and > as typed, and no row the filter hides.
    void savesPdfOfTheShownRows()
    {
        WriteFile(log, Entry("15.01.2006", "Иван", 12, 95, 80) +
                           Entry("16.01.2006", "Мария", 13, 300, 100) +
                           Entry("17.01.2006", "Ваня <Ш> & Ко", 11, 40, 9));
        ResultsWindow window;
        window.show();
        open(window, log);
        window.nameFilter()->setText(QStringLiteral("ва")); // Иван, Ваня
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QVERIFY(window.savePdf(pdf));

        const QString text = PdfText(pdf);
        const QStringList expected = {
            window.summaryLabel()->text().simplified(),
            QStringLiteral("Дата Имя Возраст Время, с (мин:с) Результат, %"),
            QStringLiteral("15.01.2006 Иван 12 95 (1:35) 80"),
            QStringLiteral("17.01.2006 Ваня <Ш> & Ко 11 40 (0:40) 9"),
        };
        for (const QString& line : expected)
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" not in: ") + text));
        QVERIFY2(!text.contains(QStringLiteral("Мария")), qPrintable(text));
    }

    void classFolderShowsTestComputerUserAndMarks()
    {
        const QString folder = dir.filePath(QStringLiteral("class"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/tmp")));
        // Entries in this account's name are genuine; one in another's is not.
        const std::string me = AccountName(geteuid());
        const auto deliver = [&](std::int64_t seconds, const char* computer, int test,
                                 const std::string& user, const QByteArray& entry) {
            DeliveryName name{seconds, 1, 77, "00112233aabbccdd", computer, test, user};
            WriteFile(folder + QStringLiteral("/new/") +
                          QString::fromStdString(ComposeDeliveryName(name)),
                      entry);
        };
        deliver(1700000000, "pc-1", 13, me, Entry("14.11.2023", "Иван", 12, 95, 40));
        deliver(1700000100, "pc-2", 33, "someone-else", Entry("14.11.2023", "Мария", 13, 30, 100));
        ResultsWindow window;
        window.show();
        open(window, folder);
        QCOMPARE(window.table()->model()->columnCount(), 10);
        QCOMPARE(ShownColumn(window, kComputer), (QStringList{"pc-1", "pc-2"}));
        QCOMPARE(ShownColumn(window, kTest),
                 (QStringList{"excel, итоговый тест (13)", "word, итоговый тест (33)"}));
        const QString owner = QString::fromStdString(me);
        QCOMPARE(ShownColumn(window, kUser), (QStringList{owner, owner}));
        QCOMPARE(ShownColumn(window, kMarks),
                 (QStringList{"", "сдано от имени другого пользователя (someone-else)"}));
        QVERIFY(window.lastAttemptsOnly()->isEnabled());
        QVERIFY(window.lastAttemptsOnly()->isChecked());
        // A torn delivery is named by what its file's name tells.
        deliver(1700000050, "pc-9", 23, me, "torn entry\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(window.damagedList()->count(), 1, 5000);
        QVERIFY2(window.damagedList()->item(0)->text().contains(
                     QStringLiteral("(пользователь %1, paint, итоговый тест (23), компьютер pc-9)")
                         .arg(owner)),
                 qPrintable(window.damagedList()->item(0)->text()));

        // A second attempt at test 13 arrives: both are marked, and the
        // summary counts the last only, until the switch is turned off.
        deliver(1700000200, "pc-3", 13, me, Entry("14.11.2023", "Иван", 12, 50, 90));
        QTRY_COMPARE_WITH_TIMEOUT(ShownColumn(window, kMarks).size(), 3, 5000);
        QCOMPARE(
            ShownColumn(window, kMarks),
            (QStringList{"попытка 1 из 2", "сдано от имени другого пользователя (someone-else)",
                         "попытка 2 из 2"}));
        // Each test has its own line; the chart waits for one test chosen.
        QCOMPARE(
            window.summaryLabel()->text(),
            QStringLiteral("excel, итоговый тест: записей 1 · средний 90 % · медиана 90 % · "
                           "наименьший 90 % · наибольший 90 % · оценки 5: 1, 4: 0, 3: 0, 2: 0\n"
                           "word, итоговый тест: записей 1 · средний 100 % · медиана 100 % · "
                           "наименьший 100 % · наибольший 100 % · оценки 5: 1, 4: 0, 3: 0, "
                           "2: 0 · не учтено записей: 1"));
        QCOMPARE(window.chart()->histogram(), Histogram{});
        QCOMPARE(Choices(window.testFilter()),
                 (QStringList{"все тесты", "excel, итоговый тест", "word, итоговый тест"}));
        window.testFilter()->setCurrentIndex(1);
        QCOMPARE(ShownColumn(window, kName), (QStringList{"Иван", "Иван"}));
        QCOMPARE(window.chart()->histogram(), (Histogram{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        // Leaving marked entries out drops Мария's, saved in another's name.
        QVERIFY(window.leaveMarkedOut()->isEnabled());
        window.testFilter()->setCurrentIndex(0);
        window.leaveMarkedOut()->setChecked(true);
        QVERIFY(window.summaryLabel()->text().startsWith(
            QStringLiteral("excel, итоговый тест: записей 1 · средний 90 %")));
        QVERIFY(!window.summaryLabel()->text().contains(QStringLiteral("word")));
        QVERIFY(window.summaryLabel()->text().endsWith(QStringLiteral("не учтено записей: 2")));
        window.leaveMarkedOut()->setChecked(false);
        window.testFilter()->setCurrentIndex(1);
        window.lastAttemptsOnly()->setChecked(false);
        // 40 and 90.
        QCOMPARE(
            window.summaryLabel()->text(),
            QStringLiteral("excel, итоговый тест: записей 2 · средний 65 % · медиана 65 % · "
                           "наименьший 40 % · наибольший 90 % · оценки 5: 1, 4: 0, 3: 0, 2: 1"));
        QCOMPARE(window.chart()->histogram(), (Histogram{0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
        // The name filter finds a pupil by the login too, within the test chosen.
        window.testFilter()->setCurrentIndex(0);
        window.nameFilter()->setText(QStringLiteral("SOMEONE"));
        QCOMPARE(ShownColumn(window, kName), (QStringList{"Мария"}));
        window.testFilter()->setCurrentIndex(1);
        QCOMPARE(ShownColumn(window, kName), QStringList{});
        QCOMPARE(window.summaryLabel()->text(), QStringLiteral("Записей: 0"));
    }

    // A teacher's test is shown, chosen and summed up by its title; a
    // pupils' copy's lone record is its own row, not scored and not counted.
    void teachersTestsByTitleAndPupilsCopiesNotScored()
    {
        const QString folder = dir.filePath(QStringLiteral("teachers"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/tmp")));
        const auto deliver = [&](const QString& file, const QByteArray& bytes) {
            WriteFile(folder + QStringLiteral("/new/") + file, bytes);
        };
        const auto record = [](const QString& file, bool withoutKey) {
            ::Test test;
            test.id = QStringLiteral("drobi");
            test.title = QStringLiteral("Дроби, 7 класс");
            test.withoutKey = withoutKey;
            TestRunRecord run;
            run.testId = test.id;
            run.testTitle = test.title;
            run.withoutKey = withoutKey;
            run.seconds = 120;
            run.deliveryName = file;
            return QByteArray::fromStdString(ComposeTestRunRecord(test, run));
        };
        deliver(DeliveredAs(1700000000, 13, ""), Entry("14.11.2023", "Иван", 12, 95, 40));
        const QString keyed = DeliveredAs(1700000100, 0, "drobi");
        deliver(keyed, Entry("14.11.2023", "Мария", 13, 120, 75));
        deliver(keyed + QLatin1String(kRunRecordSuffix), record(keyed, false));
        const QString copy = DeliveredAs(1700000200, 0, "drobi");
        deliver(copy + QLatin1String(kRunRecordSuffix), record(copy, true));
        ResultsWindow window;
        window.show();
        open(window, folder);
        QCOMPARE(ShownColumn(window, kTest),
                 (QStringList{"excel, итоговый тест (13)", "Дроби, 7 класс", "Дроби, 7 класс"}));
        QCOMPARE(ShownColumn(window, kScore), (QStringList{"40", "75", "не оценено"}));
        QCOMPARE(ShownColumn(window, kName),
                 (QStringList{"Иван", "Мария", QString::fromStdString(AccountName(geteuid()))}));
        QCOMPARE(Choices(window.testFilter()),
                 (QStringList{"все тесты", "Дроби, 7 класс", "excel, итоговый тест"}));
        window.testFilter()->setCurrentIndex(1);
        QCOMPARE(ShownColumn(window, kName),
                 (QStringList{"Мария", QString::fromStdString(AccountName(geteuid()))}));
        // Both rows are this account's attempts at one test: every attempt
        // shown, the one scored counts.
        window.lastAttemptsOnly()->setChecked(false);
        QCOMPARE(window.summaryLabel()->text(),
                 QStringLiteral("Дроби, 7 класс: записей 1 · средний 75 % · медиана 75 % · "
                                "наименьший 75 % · наибольший 75 % · оценки 5: 0, 4: 1, 3: 0, "
                                "2: 0 · не учтено записей: 1"));
        // A torn delivery of a teacher's test is named by its test's id.
        deliver(DeliveredAs(1700000300, 0, "drobi"), "torn entry\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(window.damagedList()->count(), 1, 5000);
        QVERIFY2(window.damagedList()->item(0)->text().contains(
                     QStringLiteral(", тест учителя drobi, компьютер pc-1)")),
                 qPrintable(window.damagedList()->item(0)->text()));
    }

    // Three tests in one lesson, a teacher's among them: its pupils' copy's
    // run stays «не оценено» while the teacher opens a file that does not
    // fit it (a test changed since, the copy itself), and is scored by the
    // one that does: 3 of 4 right is 75 %, a 5 by that test's thresholds.
    void aPupilsCopyScoredWithTheTeachersFile()
    {
        const QString folder = dir.filePath(QStringLiteral("lesson"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        const auto deliver = [&](const QString& file, const QByteArray& bytes) {
            WriteFile(folder + QStringLiteral("/new/") + file, bytes);
        };
        deliver(DeliveredAs(1797000000, 13, ""), Entry("14.12.2026", "Иван", 12, 95, 40));
        deliver(DeliveredAs(1797000100, 23, ""), Entry("14.12.2026", "Мария", 13, 120, 90));
        const QString copy = DeliveredAs(1797000200, 0, "drobi-7");
        deliver(copy + QLatin1String(kRunRecordSuffix),
                FractionsRecord(FractionsTest(), true, {"a", "a", "b", "a"}, copy));
        ResultsWindow window;
        window.show();
        open(window, folder);
        const int copyRow = 2;
        QCOMPARE(ShownColumn(window, kScore), (QStringList{"40", "90", "не оценено"}));

        QSignalSpy judged(&window, &ResultsWindow::teacherTestJudged);
        const auto openKey = [&](const ::Test& test, bool pupilsCopy, const QString& name) {
            const QString path = dir.filePath(name);
            WriteTestFile(pupilsCopy ? PupilsCopy(test) : test, path);
            window.openTeacherTest(path);
            QVERIFY(judged.wait(5000));
            for (QMessageBox* box : window.findChildren<QMessageBox*>())
                box->close();
        };
        openKey(ChangedFractionsTest(), false, QStringLiteral("changed.ztest"));
        QCOMPARE(judged.last().at(0).toBool(), false);
        QCOMPARE(judged.last().at(1).toString(),
                 QStringLiteral("Файл «%1» не подходит к записям теста «Дроби, 7 класс»: тест "
                                "изменён после того, как его дали ученикам. Их ответы остаются "
                                "«не оценено».")
                     .arg(dir.filePath(QStringLiteral("changed.ztest"))));
        openKey(FractionsTest(), true, QStringLiteral("copy.ztest"));
        QCOMPARE(judged.last().at(0).toBool(), false);
        QVERIFY(judged.last().at(1).toString().endsWith(
            QStringLiteral("копия для учеников без ключа: откройте файл теста с ответами")));
        // Read again: the files refused score nothing.
        open(window, folder);
        QCOMPARE(ShownColumn(window, kScore).at(copyRow), QStringLiteral("не оценено"));
        QCOMPARE(window.summaryLabel()->text().count(QLatin1Char('\n')), 1);

        {
            QSignalSpy shown(&window, &ResultsWindow::readingShown);
            openKey(FractionsTest(), false, QStringLiteral("drobi.ztest"));
            QCOMPARE(judged.last().at(0).toBool(), true);
            QCOMPARE(judged.last().at(1).toString(),
                     QStringLiteral("По файлу «%1» оценено записей: 1")
                         .arg(dir.filePath(QStringLiteral("drobi.ztest"))));
            QVERIFY(shown.wait(5000));
        }
        QCOMPARE(ShownColumn(window, kScore), (QStringList{"40", "90", "75"}));
        QVERIFY2(ShownColumn(window, kMarks)
                     .at(copyRow)
                     .endsWith(QStringLiteral("оценено по файлу учителя «drobi.ztest», оценка 5")),
                 qPrintable(ShownColumn(window, kMarks).at(copyRow)));
        // Each test's line; the teacher's test graded by its own thresholds.
        QCOMPARE(window.summaryLabel()->text().split(QLatin1Char('\n')),
                 (QStringList{
                     "Дроби, 7 класс: записей 1 · средний 75 % · медиана 75 % · наименьший 75 % · "
                     "наибольший 75 % · оценки 5: 1, 4: 0, 3: 0, 2: 0",
                     "excel, итоговый тест: записей 1 · средний 40 % · медиана 40 % · наименьший "
                     "40 % · наибольший 40 % · оценки 5: 0, 4: 0, 3: 0, 2: 1",
                     "paint, итоговый тест: записей 1 · средний 90 % · медиана 90 % · наименьший "
                     "90 % · наибольший 90 % · оценки 5: 1, 4: 0, 3: 0, 2: 0"}));

        // The question view counts the copy's run with the file that scored
        // it, its answers in words: neither built-in test has records, so
        // the teacher's is the one chosen.
        QuestionView* view = window.showQuestions();
        QSignalSpy counted(view, &QuestionView::figuresShown);
        QVERIFY(counted.wait(5000));
        QCOMPARE(view->testChoice()->currentText(), QStringLiteral("Дроби, 7 класс"));
        const QAbstractItemModel* questions = view->table()->model();
        QCOMPARE(questions->rowCount(), 4);
        QStringList answers;
        for (int row = 0; row < questions->rowCount(); ++row) {
            answers << questions->index(row, 0).data().toString() + QLatin1Char(' ') +
                           questions->index(row, 5).data().toString();
        }
        // Hardest first: q3, the one answered wrong.
        QCOMPARE(answers.first(), QStringLiteral("3 ✓ верно — 0 (0 %)\nневерно — 1 (100 %)"));
        QVERIFY2(answers.contains(QStringLiteral("1 ✓ верно — 1 (100 %)\nневерно — 0 (0 %)")),
                 qPrintable(answers.join(QLatin1Char('|'))));
    }

    // «Сдано» shows when each entry came, the date filter can go by it, and
    // a typed date far from the save time is marked. When the record of
    // entries seen is damaged, a line above the table says so, and the
    // entries it no longer holds are shown as not checked, none marked.
    void handingInColumnAndTheRecordsTrouble()
    {
        const QString folder = dir.filePath(QStringLiteral("handed"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        const std::string me = AccountName(geteuid());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QByteArray today =
            QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")).toUtf8();
        const auto deliver = [&](qint64 seconds, int test, const QByteArray& date,
                                 const char* name) {
            DeliveryName file{seconds, 1, 77, "00112233aabbccdd", "pc", test, me};
            WriteFile(folder + QStringLiteral("/new/") +
                          QString::fromStdString(ComposeDeliveryName(file)),
                      Entry(date.constData(), name, 12, 95, 80));
        };
        deliver(now - 60, 13, today, "Иван");
        deliver(now - 30, 23, "15.01.2006", "Мария");
        {
            ResultsWindow window;
            window.show();
            open(window, folder);
            QCOMPARE(window.table()->model()->headerData(kHandedIn, Qt::Horizontal).toString(),
                     QStringLiteral("Сдано"));
            const QRegularExpression dateTime(
                QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
            for (const QString& text : ShownColumn(window, kHandedIn))
                QVERIFY2(dateTime.match(text).hasMatch(), qPrintable(text));
            QVERIFY(
                window.table()
                    ->model()
                    ->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("Сдано: ") + ShownColumn(window, kHandedIn).front()));
            QCOMPARE(ShownColumn(window, kMarks),
                     (QStringList{"", "дата в записи не совпадает с датой сохранения"}));
            QVERIFY(window.trustBanner()->isHidden());

            // Today as typed leaves Мария's 2006 out; today as handed in keeps her.
            const QList<QCheckBox*> boxes = window.findChildren<QCheckBox*>();
            QCheckBox* from = *std::find_if(boxes.begin(), boxes.end(), [](QCheckBox* box) {
                return box->text() == QStringLiteral("&с");
            });
            from->setChecked(true);
            window.findChildren<QDateEdit*>().front()->setDate(QDate::currentDate());
            QCOMPARE(ShownColumn(window, kName), QStringList{"Иван"});
            window.dateOf()->setCurrentIndex(1);
            QCOMPARE(window.dateOf()->currentText(), QStringLiteral("сдачи"));
            QCOMPARE(ShownColumn(window, kName), (QStringList{"Иван", "Мария"}));
        }
        const QString index = TeachersSeenIndex().index;
        QVERIFY(QFileInfo(index).isFile());
        // The teacher's alone: it names every pupil's deliveries.
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(index).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(stat(QFile::encodeName(QFileInfo(index).path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        QVERIFY(QFile::resize(index, 10));
        ResultsWindow window;
        window.show();
        open(window, folder);
        QVERIFY(window.trustBanner()->isVisible());
        QVERIFY2(window.trustBanner()->text().contains(QStringLiteral("повреждён или обрезан")),
                 qPrintable(window.trustBanner()->text()));
        QCOMPARE(window.trustBanner()->accessibleDescription(), window.trustBanner()->text());
        QCOMPARE(ShownColumn(window, kMarks),
                 (QStringList{"не проверено",
                              "не проверено; дата в записи не совпадает с датой сохранения"}));
    }

    // An older version left the record open to all (a home that useradd
    // makes 0755): the window closes it at its start, a log open or not.
    void theRecordIsTheTeachersAloneFromTheStart()
    {
        const QString index = TeachersSeenIndex().index;
        QVERIFY(QDir().mkpath(QFileInfo(index).path()));
        if (!QFileInfo::exists(index))
            WriteFile(index, "zachet-seen-entries/2 1\nend 0\n");
        QVERIFY(QFile::setPermissions(index, QFileDevice::Permissions(0x6444)));
        QVERIFY(QFile::setPermissions(QFileInfo(index).path(), QFileDevice::Permissions(0x7555)));
        ResultsWindow window;
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(index).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(stat(QFile::encodeName(QFileInfo(index).path()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
    }

    // A late delivery from an outbox lands among the earlier rows by its save
    // time; the table takes it as one inserted row, keeping the selection.
    void lateDeliveryIsInsertedInPlace()
    {
        const QString folder = dir.filePath(QStringLiteral("late"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        const std::string me = AccountName(geteuid());
        const auto deliver = [&](std::int64_t seconds, const char* name) {
            // Each of another test, so no row becomes a repeat attempt.
            DeliveryName file{
                seconds, 1, 77, "00112233aabbccdd", "pc", 10 + int(seconds / 100 % 10), me};
            WriteFile(folder + QStringLiteral("/new/") +
                          QString::fromStdString(ComposeDeliveryName(file)),
                      Entry("15.01.2006", name, 12, 95, 80));
        };
        deliver(1700000100, "Первый");
        deliver(1700000300, "Третий");
        ResultsWindow window;
        window.show();
        open(window, folder);
        window.table()->selectRow(1);
        QSignalSpy resets(window.table()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(window.table()->model(), &QAbstractItemModel::rowsInserted);
        deliver(1700000200, "Второй");
        QTRY_COMPARE_WITH_TIMEOUT(ShownColumn(window, kName),
                                  (QStringList{"Первый", "Второй", "Третий"}), 5000);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(SelectedName(window), QStringLiteral("Третий"));
    }

    // Names of 2 MB each are kept cut, so the table draws at once.
    void hugeNamesAreCutAndDrawn()
    {
        const QString path = dir.filePath(QStringLiteral("huge.txt"));
        const std::string name(2'000'000, 'W');
        WriteFile(path, Entry("15.01.2006", name.c_str(), 12, 95, 80) +
                            Entry("16.01.2006", name.c_str(), 13, 30, 90));
        ResultsWindow window;
        window.show();
        open(window, path);
        const QStringList names = ShownColumn(window, kName);
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0].size(), kMaxCellLength);
        QVERIFY(names[0].endsWith(QChar(u'…')));
        QVERIFY(!window.table()->viewport()->grab().isNull());
    }

    void droppedFileOpensAndJoinsTheRecentOnes()
    {
        const QString other = dir.filePath(QStringLiteral("другой.txt"));
        WriteFile(other, Entry("20.01.2006", "Зоя", 9, 20, 70));
        ResultsWindow window;
        window.show();
        open(window, log);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(shown.wait(5000));
        QCOMPARE(window.source(), other);
        QCOMPARE(ShownColumn(window, kName), (QStringList{"Зоя"}));

        QMenu* recent = nullptr;
        for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
            if (menu->title() == QStringLiteral("&Недавние"))
                recent = menu;
        }
        QVERIFY(recent != nullptr);
        QStringList paths;
        for (QAction* action : recent->actions())
            paths << action->text();
        QCOMPARE(paths.mid(0, 2), (QStringList{other, log}));
        // Choosing the older one opens it again.
        recent->actions().at(1)->trigger();
        QVERIFY(shown.wait(5000));
        QCOMPARE(window.source(), log);
    }
};

QTEST_MAIN(ResultsWindowTest)
#include "resultswindow_test.moc"
