// The question view and a pupil's run over a small class whose figures are
// worked out by hand below, and the view over a teacher's own test: its
// answers in words, its CSV, the test file not found, and a question opened
// in the editor.
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <unistd.h>

#include "core/bank/questionbank.h"
#include "everytypetest.h"
#include "results/editorlaunch.h"
#include "testfile/pupilcopy.h"
#include "saving/deliveryname.h"
#include "qtfolder.h"
#include "results/questionview.h"
#include "platform/readonlyfile.h"
#include "core/resultlog/logentry.h"
#include "core/classresults/questiontable.h"
#include "results/resultsproxy.h"
#include "results/resultswindow.h"
#include "results/runview.h"
#include "core/bank/scoring.h"

namespace {

// Test 13's right answers: 3, 1, 1, 3, 2; option 0 is none ticked.
RecordedAttempt Attempt(const QString& pupil, qint64 order, const std::vector<int>& options,
                        const std::vector<int>& seconds)
{
    test t;
    LoadTest(t, 13);
    RecordedAttempt attempt;
    attempt.pupil = pupil;
    attempt.order = order;
    attempt.entry = (pupil + QString::number(order)).toUtf8();
    attempt.record.testCode = 13;
    attempt.record.saves = 1;
    attempt.record.starts = {0};
    attempt.record.entrySha256 = EntryHash(attempt.entry.toStdString());
    for (std::size_t k = 0; k < options.size(); ++k) {
        const vopros& q = t.questions[int(k) + 1];
        const std::string* texts[] = {nullptr, &q.answer1, &q.answer2, &q.answer3};
        RecordedAnswer answer{int(k) + 1, TextHash(q.text),      options[k],
                              QString(),  options[k] == q.right, seconds[k]};
        if (answer.option != 0)
            answer.optionHash = TextHash(*texts[answer.option]);
        attempt.record.answers.push_back(answer);
    }
    return attempt;
}

// The score an entry of test 13 with these answers has.
int PercentOf(const std::vector<int>& options)
{
    const int right[] = {3, 1, 1, 3, 2};
    int scored = 0;
    for (std::size_t k = 0; k < options.size(); ++k)
        scored += options[k] == right[k] ? 1 : 0;
    return ScorePercent(scored, 5);
}

// Last attempts: A 5 right, B 3, C 2, D 1 (A's earlier attempt: none right).
//   question  answers (A B C D)  right   share  options 1/2/3/none  D (g = 1: A − D)
//   1         3 3 1 2            A B     50 %   1/1/2/0             1,00
//   2         1 1 1 1            all     100 %  4/0/0/0             0,00
//   3         1 2 2 2            A       25 %   1/3/0/0             1,00
//   4         3 3 1 —            A B     50 %   1/0/2/1             1,00
//   5         2 1 2 1            A C     50 %   2/2/0/0             1,00
// Seconds: A 100 on question 3, else A 10, B 20, C 30, D 41: medians 25,
// and 35,5 for question 3 (20, 30, 41, 100).
std::vector<RecordedAttempt> SmallClass()
{
    return {
        Attempt("A", 1, {1, 2, 2, 1, 1}, {5, 5, 5, 5, 5}),
        Attempt("B", 2, {3, 1, 2, 3, 1}, {20, 20, 20, 20, 20}),
        Attempt("C", 3, {1, 1, 2, 1, 2}, {30, 30, 30, 30, 30}),
        Attempt("D", 4, {2, 1, 2, 0, 1}, {41, 41, 41, 41, 41}),
        Attempt("A", 5, {3, 1, 1, 3, 2}, {10, 10, 100, 10, 10}),
    };
}

QStringList Row(const QAbstractItemModel* model, int row)
{
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Delivers an entry of test 13 into `folder`/new, with a record of the
// given answers beside it unless there are none.
// The entry's score is that of the answers unless `percent` says another.
void Deliver(const QString& folder, std::int64_t seconds, const char* name,
             const std::vector<int>& options, std::vector<int> starts = {0}, int percent = -1)
{
    const DeliveryName delivery{
        seconds, 1, 77, "00112233aabbccdd", "pc", 13, AccountName(geteuid())};
    const QString file = QString::fromStdString(ComposeDeliveryName(delivery));
    // Dated as the names' save times, so that only the restart marks a run.
    const std::string entry =
        ComposeLogEntry("14.11.2023", name, 12, 60, percent < 0 ? PercentOf(options) : percent);
    WriteFile(folder + QStringLiteral("/new/") + file, QByteArray::fromStdString(entry));
    if (options.empty())
        return;
    RecordedAttempt attempt = Attempt(QString(), 0, options, std::vector<int>(options.size(), 10));
    attempt.record.deliveryName = file;
    attempt.record.entrySha256 = EntryHash(entry);
    attempt.record.starts = std::move(starts);
    WriteFile(folder + QStringLiteral("/new/") + file + QStringLiteral(".run"),
              QByteArray::fromStdString(ComposeRunRecord(attempt.record)));
}

// The widgets Tab visits from `start` until it comes back to it.
QList<QWidget*> TabCycleFrom(QWidget* start)
{
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited;
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
        if (visited.last() == start)
            break;
    }
    return visited;
}

QString ShareOfQuestion(const QuestionView& view, int number)
{
    const QAbstractItemModel* table = view.table()->model();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (Row(table, row).at(0) == QString::number(number))
            return Row(table, row).at(2);
    }
    return QStringLiteral("(no question %1)").arg(number);
}

// What `tool` prints for `pdf` (pdftotext, pdfinfo, pdfimages).
QString PdfTool(const QString& tool, const QStringList& arguments, const QString& pdf)
{
    QProcess process;
    process.start(tool, QStringList(arguments) << pdf << QStringLiteral("-"));
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("(%1 failed)").arg(tool);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF as pdftotext lays it out, every run of spaces and line
// breaks made one space: a table row is one line of it.
QString PdfText(const QString& pdf)
{
    return PdfTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")},
                   pdf)
        .simplified();
}

// A line of pdfinfo's, such as "Title:" or "Pages:", without its name.
QString PdfInfo(const QString& pdf, const QString& field)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    if (!process.waitForFinished(30000))
        return QStringLiteral("(pdfinfo failed)");
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed();
    }
    return {};
}

// How many pictures a PDF holds (pdfimages lists them under two lines of heading).
int PdfImages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(process.readAllStandardOutput()).trimmed().split('\n').size()) - 2;
}

// Gives `view` its runs and waits until their figures are on view.
bool ShowRuns(QuestionView& view, std::vector<RecordedAttempt> runs, bool lastAttemptsOnly)
{
    QSignalSpy shown(&view, &QuestionView::figuresShown);
    view.setRuns(std::move(runs), lastAttemptsOnly);
    return !shown.isEmpty() || shown.wait(5000);
}

// The view the results window opened, once its figures are on view.
QuestionView* Shown(QuestionView* view)
{
    QSignalSpy shown(view, &QuestionView::figuresShown);
    if (view->summaryLabel()->text() == QStringLiteral("Подсчёт ответов…") && !shown.wait(5000))
        return nullptr;
    return view;
}

// Three pupils' runs of the every-type test (tests/support/everytypetest.h):
//   question    A                B                C             верно  средний балл
//   1 single    Москва           Берлин           —             33     33
//   2 multiple  Лион, Ницца      Лион (50)        Мадрид (0)    33     50
//   3 word      «Волга»          «волга »         «Дон»         67     67
//   4 number    «3,14»           «3.14»           «3»           67     67
//   5 pairs     Париж, Москва    Берлин, Москва   —             33     50
//   6 order     1 2 3            2 1 3 (1/3)      3 2 1 (1/3)   33     56
// Hardest first, equal shares in the test's order: 1, 2, 5, 6, 3, 4.
TeacherTestRuns Geography(const QString& path)
{
    auto test = std::make_shared<const Test>(EveryTypeTest());
    const QString f1 = QStringLiteral("f1"), f2 = QStringLiteral("f2"), f3 = QStringLiteral("f3");
    std::vector<TestRunRecord> runs = {
        RunOfEveryQuestion(*test, {{"q-single", Chosen({"a2"})},
                                   {"q-multiple", Chosen({"b1", "b2"})},
                                   {"q-word", Typed("Волга")},
                                   {"q-number", Typed("3,14")},
                                   {"q-pairs", Matched({{"e1", "Париж"}, {"e2", "Москва"}})},
                                   {"q-order", Chosen({f1, f2, f3})}}),
        RunOfEveryQuestion(*test, {{"q-single", Chosen({"a1"})},
                                   {"q-multiple", Chosen({"b1"})},
                                   {"q-word", Typed("волга ")},
                                   {"q-number", Typed("3.14")},
                                   {"q-pairs", Matched({{"e1", "Берлин"}, {"e2", "Москва"}})},
                                   {"q-order", Chosen({f2, f1, f3})}}),
        RunOfEveryQuestion(*test, {{"q-multiple", Chosen({"b3"})},
                                   {"q-word", Typed("Дон")},
                                   {"q-number", Typed("3")},
                                   {"q-order", Chosen({f3, f2, f1})}}),
    };
    return {test->title, path, test, std::move(runs)};
}

// Gives `view` teachers' tests and waits until their figures are on view.
bool ShowTeacherTests(QuestionView& view, std::vector<TeacherTestRuns> tests)
{
    QSignalSpy shown(&view, &QuestionView::figuresShown);
    view.setTeacherTests(std::move(tests));
    return !shown.isEmpty() || shown.wait(5000);
}

// Runs `answer` on the modal window the next step opens, once it is open.
void OnModal(std::function<void(QWidget*)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
    });
}

void WriteProgram(const QString& path)
{
    WriteFile(path, "#!/bin/sh\n");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace

class QuestionViewTest : public QObject {
    Q_OBJECT
    QtTemporaryFolder dataHome{"data"};

private slots:
    void initTestCase()
    {
        // The record of delivered entries seen goes to this run's own folder,
        // and its witness too: they are kept together.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dataHome.path() + QStringLiteral("/config")));
    }

    void showsTheFiguresHardestFirst()
    {
        QuestionView view;
        QVERIFY(ShowRuns(view, SmallClass(), true));
        QCOMPARE(view.testChoice()->count(), 1);
        QCOMPARE(view.testChoice()->currentText(), QStringLiteral("excel, итоговый тест (13)"));
        QVERIFY(view.summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 4 (последняя попытка каждого).")));
        QVERIFY(
            view.summaryLabel()->text().contains(QStringLiteral("индекс верхних и нижних 27 %")));
        const QAbstractItemModel* table = view.table()->model();
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(Row(table, 0).mid(2),
                 (QStringList{"25", "1. Да — 1 (верный)\n2. Нет — 3", "35,5", "1,00", "4"}));
        QCOMPARE(Row(table, 4).mid(2),
                 (QStringList{"100", "1. Ярлычками листов — 4 (верный)\n2. Новым документом — 0",
                              "25", "0,00", "4"}));
        QCOMPARE(Row(table, 0).at(0), QStringLiteral("3"));
        QCOMPARE(Row(table, 0).at(1), QStringLiteral("Можно ли присвоить ячейке имя:"));
        // The 50 % ones in the questions' order; question 4 with one answer left out.
        for (int row = 1; row < 4; ++row)
            QCOMPARE(Row(table, row).at(2), QStringLiteral("50"));
        QCOMPARE((QStringList{Row(table, 1).at(0), Row(table, 2).at(0), Row(table, 3).at(0)}),
                 (QStringList{"1", "4", "5"}));
        QCOMPARE(Row(table, 2).at(3),
                 QStringLiteral("1. От 1 до 10 — 1\n2. От 1 до 100 — 0\n3. От 1 и выше — 2 "
                                "(верный)\nбез ответа — 1"));
        // The bars get the counts, the right option and the words.
        const QModelIndex bars = table->index(0, 3);
        QCOMPARE(bars.data(QuestionTableModel::kOptionCountsRole).toList(),
                 (QVariantList{1, 3, 0, 1, 2}));
        QCOMPARE(bars.data(QuestionTableModel::kOptionWordsRole).toStringList(),
                 (QStringList{"1. Да", "2. Нет"}));
    }

    // A two-answer question's third button is hidden but can stay ticked
    // from the question before: its answers are shown and told apart.
    void namesTheHiddenThirdAnswer()
    {
        QuestionView view;
        QVERIFY(ShowRuns(view,
                         {Attempt("A", 1, {3, 1, 3, 3, 2}, {5, 5, 5, 5, 5}),
                          Attempt("B", 2, {3, 1, 1, 3, 2}, {5, 5, 5, 5, 5})},
                         true));
        const QAbstractItemModel* table = view.table()->model();
        QCOMPARE(Row(table, 0).mid(0, 4),
                 (QStringList{"3", "Можно ли присвоить ячейке имя:", "50",
                              "1. Да — 1 (верный)\n2. Нет — 0\n3. скрытый третий вариант "
                              "(засчитан неверным) — 1"}));
        QCOMPARE(table->index(0, 3).data(QuestionTableModel::kOptionWordsRole).toStringList(),
                 (QStringList{"1. Да", "2. Нет", "3. скрытый третий вариант (засчитан неверным)"}));
    }

    // Pictures are told by what they show, as the quiz tells a screen reader.
    void picturesAreToldInWords()
    {
        test t;
        for (int code : {21, 22, 23, 31, 32, 33, 11, 12}) {
            LoadTest(t, code);
            for (int number = 1; number <= t.count; ++number) {
                if (!t.questions[number].picanswers)
                    continue;
                RecordedAttempt attempt = Attempt("A", 1, {}, {});
                attempt.record.testCode = code;
                const vopros& q = t.questions[number];
                attempt.record.answers.push_back(
                    {number, TextHash(q.text), 1, TextHash(q.answer1), q.right == 1, 5});
                QuestionView view;
                QVERIFY(ShowRuns(view, {attempt}, true));
                const QStringList words = view.table()
                                              ->model()
                                              ->index(0, 3)
                                              .data(QuestionTableModel::kOptionWordsRole)
                                              .toStringList();
                QVERIFY(!words.isEmpty());
                QVERIFY2(words.front().startsWith(QStringLiteral("1. [рисунок: ")) &&
                             !words.front().contains(QStringLiteral(".jpg")) &&
                             !words.front().endsWith(QStringLiteral(": ]")),
                         qPrintable(words.front()));
                return;
            }
        }
        QFAIL("no question of the bank answers in pictures");
    }

    void countsEveryAttemptWhenAsked()
    {
        QuestionView view;
        QVERIFY(ShowRuns(view, SmallClass(), false));
        QVERIFY(view.summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 5 (все попытки).")));
        const QAbstractItemModel* table = view.table()->model();
        // Question 3: A's later attempt only, of five → 20 %.
        QCOMPARE(Row(table, 0).mid(0, 3),
                 (QStringList{"3", "Можно ли присвоить ячейке имя:", "20"}));
    }

    // Runs given again while the figures are worked out: only the last
    // ones' figures come into view, once.
    void theLastRunsGivenAreShown()
    {
        QuestionView view;
        QSignalSpy shown(&view, &QuestionView::figuresShown);
        view.setRuns(SmallClass(), true);
        view.setRuns({}, true);
        view.setRuns(SmallClass(), false);
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.count(), 1);
        QVERIFY(view.summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 5 (все попытки).")));
        QCOMPARE(view.table()->model()->rowCount(), 5);
    }

    void sortsByAnyColumn()
    {
        QuestionView view;
        QVERIFY(ShowRuns(view, SmallClass(), true));
        view.table()->sortByColumn(0, Qt::AscendingOrder);
        QStringList numbers;
        for (int row = 0; row < 5; ++row)
            numbers << Row(view.table()->model(), row).at(0);
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5"}));
        view.table()->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(Row(view.table()->model(), 0).at(0), QStringLiteral("2"));
    }

    void exportsAndPrintsTheRowsAsShown()
    {
        QuestionView view;
        QVERIFY(ShowRuns(view, SmallClass(), true));
        QtTemporaryFolder dir{"questionview"};
        const QString path = dir.path() + QStringLiteral("/вопросы.csv");
        QVERIFY(view.exportCsv(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.at(0),
                 QByteArray("\xEF\xBB\xBFТест;№;Вопрос;Верно, %;Медиана времени, с;Различение "
                            "D (27 %);Ответов;Вариант;Ответ;Верный;Выбрали\r"));
        // A row per option, hardest question first; no answer where some left it blank.
        const QByteArray test = "excel, итоговый тест (13);";
        QCOMPARE(lines.at(1),
                 test + "3;Можно ли присвоить ячейке имя:;25;35,5;1,00;4;1;1. Да;1;1\r");
        QCOMPARE(lines.at(2),
                 test + "3;Можно ли присвоить ячейке имя:;25;35,5;1,00;4;2;2. Нет;0;3\r");
        QCOMPARE(lines.at(6), test +
                                  "4;Сколько символов можно записать в одну ячейку:;50;25;1,00;4;"
                                  "1;1. От 1 до 10;0;1\r");
        QCOMPARE(lines.at(9), test +
                                  "4;Сколько символов можно записать в одну ячейку:;50;25;1,00;4;"
                                  "0;без ответа;0;1\r");
        // Questions 3, 1, 4, 5, 2: 2 + 3 + 4 (one for no answer) + 2 + 2 rows.
        QCOMPARE(lines.size(), 1 + 13 + 1);
        const QString html = view.reportHtml();
        QVERIFY(html.contains(QStringLiteral("Вопросы теста: excel, итоговый тест (13)")));
        // In the order shown, the numbers right-aligned, the options' words kept.
        const QString right = QStringLiteral("<td align=\"right\">%1</td>");
        QVERIFY(html.indexOf(right.arg(3)) >= 0);
        QVERIFY(html.indexOf(right.arg(3)) < html.indexOf(right.arg(2)));
        QVERIFY(html.contains(right.arg(QStringLiteral("35,5"))));
        QVERIFY(html.contains(QStringLiteral("<td>1. Да — 1 (верный)<br>2. Нет — 3</td>")));
    }

    void withoutRecordsSaysWhy()
    {
        QuestionView view;
        QVERIFY(ShowRuns(view, {}, true));
        QCOMPARE(view.table()->model()->rowCount(), 0);
        QVERIFY(view.summaryLabel()->text().startsWith(
            QStringLiteral("Среди показанных записей нет ни одной с записью хода")));
    }

    // From the results window over a class folder: the entries shown and
    // the switch decide what is counted, and a row opens its run. One
    // account saved them all, so the last attempt alone is one pupil's.
    // A record whose answers do not give its entry's score is marked in the
    // table and left out of the figures, which say so.
    void theWindowLeavesOutARecordThatDisagreesWithItsScore()
    {
        QtTemporaryFolder dir{"questiondisagree"};
        const QString folder = dir.path() + QStringLiteral("/class");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/tmp")));
        Deliver(folder, 1700000000, "Иван", {3, 1, 1, 3, 2});
        Deliver(folder, 1700000100, "Петя", {1, 2, 2, 1, 1}, {0}, 100);
        ResultsWindow window;
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(folder, false);
        QVERIFY(shown.wait(5000));
        window.lastAttemptsOnly()->setChecked(false);
        QuestionView* view = Shown(window.showQuestions());
        QVERIFY(view != nullptr);
        const QString summary = view->summaryLabel()->text();
        QVERIFY2(summary.startsWith(QStringLiteral("Учтено учеников: 1 (все попытки).")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("Не учтено записей хода, ответы в которых не "
                                                 "совпадают с результатом: 1.")),
                 qPrintable(summary));
        QCOMPARE(ShareOfQuestion(*view, 1), QStringLiteral("100"));
    }

    void theWindowCountsTheEntriesShown()
    {
        QtTemporaryFolder dir{"questionwindow"};
        const QString folder = dir.path() + QStringLiteral("/class");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/tmp")));
        // Names of their own: the record of entries seen is shared by the
        // tests, and the same name with other bytes would be a rewrite.
        Deliver(folder, 1700001000, "Иван", {1, 2, 2, 1, 1});
        Deliver(folder, 1700001100, "Иван", {3, 1, 1, 3, 2}, {0, 30});
        Deliver(folder, 1700001200, "Мария", {});
        Deliver(folder, 1700001300, "Петя", {3, 2, 2, 1, 2});
        ResultsWindow window;
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(folder, false);
        QVERIFY(shown.wait(5000));
        QCOMPARE(window.table()->model()->rowCount(), 4);

        window.lastAttemptsOnly()->setChecked(false);
        QuestionView* all = Shown(window.showQuestions());
        QVERIFY(all != nullptr);
        QVERIFY(all->summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 3 (все попытки).")));
        QCOMPARE(ShareOfQuestion(*all, 1), QStringLiteral("67"));
        all->close();
        // Without the marked entries: Иван's restarted run is left out.
        window.leaveMarkedOut()->setChecked(true);
        QuestionView* unmarked = Shown(window.showQuestions());
        QVERIFY(unmarked != nullptr);
        QVERIFY(unmarked->summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 2 (все попытки).")));
        QCOMPARE(ShareOfQuestion(*unmarked, 1), QStringLiteral("50"));
        unmarked->close();
        window.leaveMarkedOut()->setChecked(false);

        window.nameFilter()->setText(QStringLiteral("Иван"));
        QTRY_COMPARE(window.table()->model()->rowCount(), 2);
        QuestionView* ivan = Shown(window.showQuestions());
        QVERIFY(ivan != nullptr);
        QVERIFY(ivan->summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 2 (все попытки).")));
        QCOMPARE(ShareOfQuestion(*ivan, 1), QStringLiteral("50"));
        window.lastAttemptsOnly()->setChecked(true);
        QuestionView* last = Shown(window.showQuestions());
        QVERIFY(last != nullptr);
        QVERIFY(last->summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 1 (последняя попытка каждого).")));
        QCOMPARE(ShareOfQuestion(*last, 1), QStringLiteral("100"));

        RunView* run = window.showRun(window.table()->model()->index(1, 0));
        QVERIFY(run != nullptr);
        QCOMPARE(run->summaryLabel()->text(),
                 QStringLiteral("Перезапусков: 1 (кнопка «начали» нажата на секундах 0, 30)."));
        QCOMPARE(run->table()->model()->index(0, 4).data().toString(), QStringLiteral("да"));

        window.nameFilter()->setText(QStringLiteral("Мария"));
        QTRY_COMPARE(window.table()->model()->rowCount(), 1);
        QCOMPARE(window.showRun(window.table()->model()->index(0, 0)), nullptr);
        QCOMPARE(window.statusLabel()->text(),
                 QStringLiteral("У этой записи нет записи хода теста"));
    }

    // The class sheet and the pupils' sheets as PDF files, read back with
    // pdftotext and pdfinfo: the class's title, the test, the date printed,
    // each test's figures, the chart; a pupil's run question by question
    // with the right answers beside theirs, a page each.
    void printsTheClassSheetAndEachPupilsSheet()
    {
        QtTemporaryFolder dir{"sheets"};
        const QString folder = dir.path() + QStringLiteral("/7a");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/new")));
        Deliver(folder, 1700000000, "Иван", {3, 1, 1, 3, 2});
        Deliver(folder, 1700000100, "Петя", {3, 2, 2, 1, 2});
        ResultsWindow window;
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(folder, false);
        QVERIFY(shown.wait(5000));
        QCOMPARE(window.classTitle(), QStringLiteral("7a"));
        window.setClassTitle(QStringLiteral("  7 «А»  "));
        QCOMPARE(window.classTitle(), QStringLiteral("7 «А»"));

        const QString classSheet = dir.path() + QStringLiteral("/класс.pdf");
        QVERIFY(window.savePdf(classSheet));
        const QString text = PdfText(classSheet);
        const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        for (const QString& part :
             {QStringLiteral("Результаты класса 7 «А»"),
              QStringLiteral("Класс: 7 «А» · Тест: все тесты · Напечатано: ") + today,
              window.summaryLabel()->text().simplified(),
              // One account saved both: its last attempt, scored as its answers.
              QStringLiteral("excel, итоговый тест 1 40,0 40,0 40 40 0 0 0 1"),
              QStringLiteral("14.11.2023 Иван 12 60 (1:00) 100")}) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in: ") + text));
        }
        QCOMPARE(PdfInfo(classSheet, QStringLiteral("Title:")),
                 QStringLiteral("Результаты класса 7 «А»: все тесты"));
        QCOMPARE(PdfImages(classSheet), 1); // the chart of the one test

        const QString all = dir.path() + QStringLiteral("/ученики.pdf");
        QVERIFY(window.savePupilSheets(all, ResultsWindow::PupilSheets::AllShown));
        const QString sheets = PdfText(all);
        for (const QString& part :
             {QStringLiteral("Иван Класс: 7 «А» · Тест: excel, итоговый тест"),
              QStringLiteral("Дата в записи: 14.11.2023 · Результат: 100 % · Оценка: 5"),
              QStringLiteral("№ Вопрос Ответ Верный ответ Верно Время, с"),
              // A question's text wraps in its cell; the answers stay on its first line.
              QStringLiteral("1 Что можно ввести в \"строку 3. Всё 3. Всё да 10"),
              QStringLiteral("Петя Класс"),
              QStringLiteral("1. От 1 до 10 3. От 1 и выше нет 10")}) {
            QVERIFY2(sheets.contains(part),
                     qPrintable(part + QStringLiteral(" not in: ") + sheets));
        }
        QCOMPARE(PdfInfo(all, QStringLiteral("Pages:")), QStringLiteral("2"));
        QCOMPARE(PdfInfo(all, QStringLiteral("Title:")),
                 QStringLiteral("Листы учеников класса 7 «А»"));

        const QString one = dir.path() + QStringLiteral("/петя.pdf");
        QVERIFY(!window.savePupilSheets(one, ResultsWindow::PupilSheets::Selected));
        QCOMPARE(window.statusLabel()->text(), QStringLiteral("Выберите в таблице запись ученика"));
        window.table()->setCurrentIndex(window.table()->model()->index(1, 0));
        QVERIFY(window.savePupilSheets(one, ResultsWindow::PupilSheets::Selected));
        QCOMPARE(PdfInfo(one, QStringLiteral("Pages:")), QStringLiteral("1"));
        QCOMPARE(PdfInfo(one, QStringLiteral("Title:")), QStringLiteral("Лист ученика: Петя"));
        QVERIFY(!PdfText(one).contains(QStringLiteral("Иван")));
        window.setClassTitle({});
        QCOMPARE(window.classTitle(), QStringLiteral("7a"));
    }

    // A quiz's own log with its records beside it: each name's last entry
    // counts, and a row opens its run.
    void theWindowReadsALogsRecords()
    {
        QtTemporaryFolder dir{"questionlog"};
        std::string log;
        std::string records;
        const auto save = [&](const char* name, const std::vector<int>& options,
                              std::vector<int> starts) {
            const std::string entry =
                ComposeLogEntry("15.01.2006", name, 12, 60, PercentOf(options));
            RecordedAttempt attempt =
                Attempt(QString(), 0, options, std::vector<int>(options.size(), 10));
            attempt.record.entrySha256 = EntryHash(entry);
            attempt.record.starts = std::move(starts);
            log += entry;
            records += ComposeRunRecord(attempt.record);
        };
        save("Иван", {1, 2, 2, 1, 1}, {0});
        save("Петя", {3, 2, 2, 1, 2}, {0});
        save("Иван", {3, 1, 1, 3, 2}, {0, 12});
        WriteFile(dir.path() + QStringLiteral("/rezultat.txt"), QByteArray::fromStdString(log));
        WriteFile(dir.path() + QStringLiteral("/rezultat-hod.jsonl"),
                  QByteArray::fromStdString(records));
        ResultsWindow window;
        QSignalSpy shown(&window, &ResultsWindow::readingShown);
        window.openSource(dir.path() + QStringLiteral("/rezultat.txt"), false);
        QVERIFY(shown.wait(5000));
        QuestionView* view = Shown(window.showQuestions());
        QVERIFY(view != nullptr);
        QVERIFY(view->summaryLabel()->text().startsWith(
            QStringLiteral("Учтено учеников: 2 (последняя попытка каждого).")));
        // Question 3: Ivan's last attempt right, Petya wrong.
        QCOMPARE(ShareOfQuestion(*view, 3), QStringLiteral("50"));
        RunView* run = window.showRun(window.table()->model()->index(2, 0));
        QVERIFY(run != nullptr);
        QCOMPARE(run->summaryLabel()->text(),
                 QStringLiteral("Перезапусков: 1 (кнопка «начали» нажата на секундах 0, 12)."));
    }

    // A teacher's test alone: its questions hardest first, the answers in
    // words a line each (a bar each in the window), the right ones marked.
    void showsATeachersTestsAnswersInWords()
    {
        QuestionView view;
        QVERIFY(ShowTeacherTests(view, {Geography(QStringLiteral("geo.ztest"))}));
        QCOMPARE(view.testChoice()->count(), 1);
        QCOMPARE(view.testChoice()->currentText(), QStringLiteral("География, 7 класс"));
        QVERIFY(
            view.summaryLabel()->text().startsWith(QStringLiteral("Учтено прохождений теста: 3.")));
        const QAbstractItemModel* table = view.table()->model();
        QCOMPARE(table->columnCount(), 8);
        QCOMPARE(table->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Ответы"));
        QCOMPARE(table->rowCount(), 6);
        QStringList numbers;
        for (int row = 0; row < 6; ++row)
            numbers << Row(table, row).at(0);
        QCOMPARE(numbers, (QStringList{"1", "2", "5", "6", "3", "4"}));
        QCOMPARE(Row(table, 0),
                 (QStringList{"1", "Столица России?", "выбор одного ответа", "33", "33",
                              "Берлин — 1 (33 %)\n✓ Москва — 1 (33 %)\nРим — 0 (0 "
                              "%)\nбез ответа — 1 (33 %)",
                              "2", "3"}));
        QCOMPARE(Row(table, 1).at(5),
                 QStringLiteral("✓ Лион, балл 50 % — 2 (67 %)\n✓ Ницца, балл 50 % — 1 (33 %)\n"
                                "Мадрид, балл -100 % — 1 (33 %)"));
        QCOMPARE(Row(table, 1).at(4), QStringLiteral("50"));
        QCOMPARE(Row(table, 3).at(4), QStringLiteral("56"));
        QCOMPARE(Row(table, 4).at(5), QStringLiteral("✓ Волга — 2 (67 %)\nДон — 1 (33 %)"));
        QCOMPARE(Row(table, 5).at(5), QStringLiteral("✓ 3,14 — 2 (67 %)\n3 — 1 (33 %)"));
        // The bars get the lines: a prompt's heading, then its answers.
        const QVariantMap bars =
            table->index(2, 5).data(TeacherQuestionModel::kAnswerLinesRole).toMap();
        QCOMPARE(bars.value(QStringLiteral("of")).toInt(), 3);
        const QVariantList lines = bars.value(QStringLiteral("lines")).toList();
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.at(0).toList(), (QVariantList{"Франция: верно 33 %", true, 0, false}));
        QCOMPARE(lines.at(1).toList(), (QVariantList{"Париж", false, 1, true}));
        QCOMPARE(lines.at(3).toList(), (QVariantList{"без ответа", false, 1, false}));
        QCOMPARE(lines.at(4).toList(), (QVariantList{"Россия: верно 67 %", true, 0, false}));
        // Printed as shown, the numbers right-aligned.
        const QString html = view.reportHtml();
        QVERIFY(html.contains(QStringLiteral("Вопросы теста: География, 7 класс")));
        QVERIFY(html.contains(QStringLiteral("<td align=\"right\">56</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>✓ Волга — 2 (67 %)<br>Дон — 1 (33 %)</td>")));
    }

    // The export's first name is the test's, and each row names it: a row
    // per question and answer, the numbers alone in their cells.
    void exportsATeachersTestARowPerAnswer()
    {
        QuestionView view;
        QVERIFY(ShowTeacherTests(view, {Geography(QStringLiteral("geo.ztest"))}));
        QtTemporaryFolder dir{"teachercsv"};
        const QString path = dir.path() + QStringLiteral("/география.csv");
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QString offered;
        OnModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) {
                modal->close();
                return;
            }
            offered = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(offered, QStringLiteral("вопросы — География, 7 класс.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.at(0), QByteArray("\xEF\xBB\xBFТест;№;Вопрос;Тип;Верно, %;Средний балл, "
                                         "%;Ответили;Задан;Часть;Верно в части, "
                                         "%;Ответ;Верный;Балл, %;Выбрали;Доля, %\r"));
        const QByteArray single =
            "География, 7 класс;1;Столица России?;выбор одного ответа;33;33;2;3;;;";
        QCOMPARE(lines.at(1), single + "Берлин;0;0;1;33\r");
        QCOMPARE(lines.at(4), single + "без ответа;0;;1;33\r");
        QCOMPARE(lines.at(5), QByteArray("География, 7 класс;2;Какие города во Франции?;выбор "
                                         "нескольких ответов;33;50;3;3;;;Лион;1;50;2;67\r"));
        const QByteArray pairs =
            "География, 7 класс;5;Соедините страну и столицу;соответствие;33;50;2;3;";
        QCOMPARE(lines.at(8), pairs + "Франция;33;Париж;1;100;1;33\r");
        QCOMPARE(lines.at(12), pairs + "Россия;67;без ответа;0;;1;33\r");
        QCOMPARE(lines.at(13), QByteArray("География, 7 класс;6;С севера на юг;порядок;33;56;3;3;"
                                          "место 1;33;Мурманск;1;100;1;33\r"));
        // Questions 1, 2, 5, 6, 3, 4: 4 + 3 + 5 + 6 + 2 + 2 rows.
        QCOMPARE(lines.size(), 1 + 22 + 1);
        QCOMPARE(lines.at(22), QByteArray("География, 7 класс;4;Число пи с двумя знаками?;ввод "
                                          "числа;67;67;3;3;;;3;0;0;1;33\r"));
    }

    // Runs of a teacher's test whose keyed file was not found: listed, and
    // the view says where to open it.
    void saysWhenATeachersTestFileIsNotFound()
    {
        QuestionView view;
        TeacherTestRuns physics = Geography(QString());
        physics.title = QStringLiteral("Физика, 8 класс");
        physics.test = nullptr;
        QVERIFY(ShowTeacherTests(view, {physics}));
        QCOMPARE(view.testChoice()->currentText(), QStringLiteral("Физика, 8 класс"));
        QCOMPARE(view.summaryLabel()->text(),
                 QStringLiteral("файл теста с ответами не найден: откройте его, «Анализ ▸ Файл "
                                "теста учителя…»"));
        QCOMPARE(view.table()->model()->rowCount(), 0);
        QVERIFY(!view.editorButton()->isEnabled());
        // A pupils' copy holds no key to score by.
        physics.test = std::make_shared<const Test>(PupilsCopy(EveryTypeTest()));
        QVERIFY(ShowTeacherTests(view, {physics}));
        QVERIFY(view.summaryLabel()->text().startsWith(
            QStringLiteral("файл теста с ответами не найден")));
        QCOMPARE(view.table()->model()->rowCount(), 0);
    }

    // The built-in tests first, a teacher's after them; each shows its own
    // table, and the built-in one's is as before.
    void choosesBetweenBuiltInAndTeachersTests()
    {
        QuestionView view;
        QVERIFY(ShowRuns(view, SmallClass(), true));
        view.setTeacherTests({Geography(QStringLiteral("geo.ztest"))});
        QCOMPARE(view.testChoice()->count(), 2);
        QCOMPARE(view.testChoice()->currentText(), QStringLiteral("excel, итоговый тест (13)"));
        QCOMPARE(view.testChoice()->itemText(1), QStringLiteral("География, 7 класс"));
        QSignalSpy shown(&view, &QuestionView::figuresShown);
        view.testChoice()->setCurrentIndex(1);
        QVERIFY(shown.wait(5000));
        QCOMPARE(view.table()->model()->columnCount(), 8);
        QCOMPARE(Row(view.table()->model(), 0).at(1), QStringLiteral("Столица России?"));
        view.testChoice()->setCurrentIndex(0);
        QVERIFY(shown.wait(5000));
        const QAbstractItemModel* table = view.table()->model();
        QCOMPARE(table->columnCount(), 7);
        QCOMPARE(Row(table, 0).mid(2),
                 (QStringList{"25", "1. Да — 1 (верный)\n2. Нет — 3", "35,5", "1,00", "4"}));
        QCOMPARE(table->index(0, 3).data(QuestionTableModel::kOptionCountsRole).toList(),
                 (QVariantList{1, 3, 0, 1, 2}));
        QVERIFY(view.editorButton()->isHidden());
        // Given again, the teacher's test chosen stays chosen.
        view.testChoice()->setCurrentIndex(1);
        QVERIFY(shown.wait(5000));
        view.setTeacherTests({Geography(QStringLiteral("other.ztest"))});
        QVERIFY(shown.wait(5000));
        QCOMPARE(view.testChoice()->currentText(), QStringLiteral("География, 7 класс"));
        QCOMPARE(view.testChoice()->count(), 2);
    }

    // «Открыть в редакторе» opens the question selected, in the editor
    // beside the program, by the file's whole path; a failure is said.
    void opensTheSelectedQuestionInTheEditor()
    {
        QuestionView view;
        QString program;
        QStringList arguments;
        bool starts = true;
        view.setEditorLauncher([&](const QString& called, const QStringList& given) {
            program = called;
            arguments = given;
            return starts;
        });
        QVERIFY(ShowTeacherTests(view, {Geography(QStringLiteral("tests/geo.ztest"))}));
        QPushButton* button = view.editorButton();
        QCOMPARE(button->accessibleName(), QStringLiteral("Открыть в редакторе"));
        QVERIFY(!button->isHidden());
        QVERIFY(!button->isEnabled()); // no question selected
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.table()->setFocus();
        view.table()->setCurrentIndex(view.table()->model()->index(2, 0)); // question 5
        QVERIFY(button->isEnabled());
        // «Открыть в &редакторе»: Alt and the Russian letter.
        // (keyClick takes ASCII keys only.)
        QTest::sendKeyEvent(QTest::Click, &view, Qt::Key(QChar(u'Р').unicode()),
                            QStringLiteral("р"), Qt::AltModifier);
        // A mnemonic clicks the button as a press would look, a moment later.
        QTRY_COMPARE(program, EditorProgram(QCoreApplication::applicationDirPath()));
        QCOMPARE(arguments, (QStringList{QDir::current().absoluteFilePath("tests/geo.ztest"),
                                         "--question", "q-pairs"}));
        starts = false;
        QString message;
        OnModal([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                message = box->text();
            modal->close();
        });
        button->click();
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось запустить редактор тестов")),
                 qPrintable(message));
        // A teacher's test without a known file opens nothing.
        QVERIFY(ShowTeacherTests(view, {Geography(QString())}));
        view.table()->setCurrentIndex(view.table()->model()->index(0, 0));
        QVERIFY(!button->isEnabled());
    }

    // The editor beside the program first, then the one on PATH, then its name.
    void findsTheEditorBesideTheProgramFirst()
    {
        QtTemporaryFolder beside{"beside"};
        QtTemporaryFolder onPath{"onpath"};
        QtTemporaryFolder empty{"empty"};
        WriteProgram(beside.path() + QStringLiteral("/zachet-editor"));
        WriteProgram(onPath.path() + QStringLiteral("/zachet-editor"));
        // A file that is not a program does not count.
        WriteFile(empty.path() + QStringLiteral("/zachet-editor"), "#!/bin/sh\n");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(onPath.path()));
        const QString besideFirst = EditorProgram(beside.path());
        const QString thenOnPath = EditorProgram(empty.path());
        qputenv("PATH", QFile::encodeName(empty.path()));
        const QString thenItsName = EditorProgram(empty.path());
        qputenv("PATH", path);
        QCOMPARE(besideFirst, beside.path() + QStringLiteral("/zachet-editor"));
        QCOMPARE(thenOnPath, onPath.path() + QStringLiteral("/zachet-editor"));
        QCOMPARE(thenItsName, QStringLiteral("zachet-editor"));
    }

    // Tab leaves the tables (the arrows move in them) and stops at the
    // summaries, which a screen reader then reads.
    void tabGoesThroughBothWindows()
    {
        QuestionView questions;
        QVERIFY(ShowRuns(questions, SmallClass(), true));
        questions.show();
        QVERIFY(QTest::qWaitForWindowActive(&questions));
        const QList<QWidget*> cycle = TabCycleFrom(questions.testChoice());
        QCOMPARE(cycle.value(0), questions.summaryLabel());
        QCOMPARE(cycle.value(1), questions.table());
        QCOMPARE(cycle.last(), questions.testChoice());
        QVERIFY(cycle.size() > 3); // the buttons below the table

        RunView run(QStringLiteral("Борис"), Attempt("B", 2, {3, 1}, {12, 7}));
        run.show();
        QVERIFY(QTest::qWaitForWindowActive(&run));
        const QList<QWidget*> runCycle = TabCycleFrom(run.summaryLabel());
        QCOMPARE(runCycle.value(0), run.table());
        QCOMPARE(runCycle.last(), run.summaryLabel());
        QVERIFY(runCycle.size() > 2);
    }

    // The run view tells the questions shown before the run, with when,
    // and a record whose answers do not give the entry's score.
    void runSaysWhatWasSeenBeforeAndThatItsAnswersDisagree()
    {
        RecordedAttempt run = Attempt("B", 2, {3, 1, 2, 3, 0}, {12, 7, 30, 5, 9});
        const qint64 at = QDateTime(QDate(2026, 3, 2), QTime(9, 5)).toSecsSinceEpoch();
        run.record.seenBefore = {{1, run.record.answers[0].questionHash, at},
                                 {3, run.record.answers[2].questionHash, at + 60}};
        run.agreesWithScore = false;
        RunView view(QStringLiteral("Борис"), run);
        QCOMPARE(view.summaryLabel()->text(),
                 QStringLiteral("До этого прохода ученику уже показывали "
                                "вопросы этого теста: 1 (02.03.2026 09:05), 3 (02.03.2026 09:06). "
                                "Ответы в записи хода не совпадают с результатом: запись хода "
                                "изменена, в сводку по вопросам она не входит."));
    }

    void runShowsAnswersTimesAndRestarts()
    {
        RecordedAttempt run = Attempt("B", 2, {3, 1, 2, 3, 0}, {12, 7, 30, 5, 9});
        run.record.starts = {0, 40, 95};
        run.record.saves = 2;
        RunView view(QStringLiteral("Борис"), run);
        QCOMPARE(view.summaryLabel()->text(),
                 QStringLiteral("Перезапусков: 2 (кнопка «начали» нажата на секундах 0, 40, 95). "
                                "Сохранение 2-е за этот проход."));
        const QAbstractItemModel* table = view.table()->model();
        QCOMPARE(table->rowCount(), 5);
        QCOMPARE(Row(table, 0), (QStringList{"1", "Что можно ввести в \"строку формул\":", "3. Всё",
                                             "3. Всё", "да", "12"}));
        QCOMPARE(Row(table, 2), (QStringList{"3", "Можно ли присвоить ячейке имя:", "2. Нет",
                                             "1. Да", "нет", "30"}));
        QCOMPARE(Row(table, 4).mid(2), (QStringList{"не выбран", "2. Да", "нет", "9"}));
    }
};

QTEST_MAIN(QuestionViewTest)
#include "questionview_test.moc"
