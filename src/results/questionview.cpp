/*
 * Shows a test's questions with their figures in a sortable table, and exports, prints or opens
 * them in the editor. Counting runs on helper threads: gatherRuns, or showTest when another test
 * is chosen, starts a task that captures what it needs by value, and figures_ brings its
 * CountedQuestions back to onFiguresDone, which fills one of two models. The models take turns
 * behind one sorting proxy, so a row number from the view must go through mapToSource before it
 * indexes a model's rows. Exports and prints read the rows back in the order shown.
 */
#include "results/questionview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThreadPool>
#include <QtConcurrent>

#include <span>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "core/bank/questionbank.h"
#include "results/exporter.h"
#include "results/keyboardorder.h"
#include "results/tablefit.h"
#include "core/classresults/columns.h"
#include "core/classresults/csvexport.h"
#include "core/classresults/report.h"
#include "testresults/teacherquestiontable.h"

namespace {

// What the exported files are called at first.
const QString kExportName = QStringLiteral("вопросы");

// A column missing from the list gives the list's size, one past the last valid index.
int ColumnIndex(QuestionColumn column)
{
    const auto& columns = QuestionColumns();
    return int(std::find(columns.begin(), columns.end(), column) - columns.begin());
}

int ColumnIndex(TeacherColumn column)
{
    const auto& columns = TeacherColumns();
    return int(std::find(columns.begin(), columns.end(), column) - columns.begin());
}

// Where a teacher's test is chosen: its place among the teachers' tests.
constexpr int kTeacherTestRole = Qt::UserRole + 1;

const QString kCounting = QStringLiteral("Подсчёт ответов…");

// A line of the bars: a heading across, or a count with its bar and words.
struct BarLine {
    QString words;
    bool heading = false;
    int count = 0;
    bool right = false;
};

// A cell's bars, each as long as its count's share of `of`.
struct Bars {
    std::vector<BarLine> lines;
    // BarsOf keeps this at 1 or more, because paint divides by it; a test nobody has taken would
    // otherwise give 0.
    int of = 1;
};

// A built-in test's options, the bars as long as their share of the most
// chosen; a teacher's test's answers, each as long as its share of the runs.
std::optional<Bars> BarsOf(const QModelIndex& index)
{
    // The cell's kind is told by the roles it answers: a map here means a teacher's answers, and
    // an empty one leads on to the built-in test's roles.
    const QVariantMap teacher = index.data(TeacherQuestionModel::kAnswerLinesRole).toMap();
    if (!teacher.isEmpty()) {
        Bars bars{{}, std::max(1, teacher.value(QStringLiteral("of")).toInt())};
        for (const QVariant& each : teacher.value(QStringLiteral("lines")).toList()) {
            const QVariantList line = each.toList();
            bars.lines.push_back(
                {line[0].toString(), line[1].toBool(), line[2].toInt(), line[3].toBool()});
        }
        return bars;
    }
    const QVariantList counts = index.data(QuestionTableModel::kOptionCountsRole).toList();
    const QStringList words = index.data(QuestionTableModel::kOptionWordsRole).toStringList();
    // The five numbers are three option counts, the right option's number and how many options are
    // shown. Cells of other columns give an empty list, so they fail this check and get the
    // default drawing.
    if (counts.size() != 5 || words.size() != counts[4].toInt())
        return std::nullopt;
    // With counts 7, 2 and 1 the longest bar stands for 7, and the second option's takes 2/7 of
    // the width. A right option of 1 marks k = 0, as options are numbered from 1.
    Bars bars{{}, std::max({1, counts[0].toInt(), counts[1].toInt(), counts[2].toInt()})};
    for (int k = 0; k < words.size(); ++k)
        bars.lines.push_back({words[k], false, counts[k].toInt(), k + 1 == counts[3].toInt()});
    return bars;
}

// A line per answer: how many gave it with a bar for their share, the
// right one in the highlight colour and marked "✓", then the answer in
// words, elided where the column is too narrow (the tooltip holds the
// cell's whole text, as do copying and screen readers); a teacher's
// matching or ordering heads each prompt's or place's lines with its own.
class OptionBars : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const std::optional<Bars> bars = BarsOf(index);
        if (!bars)
            return QStyledItemDelegate::paint(painter, option, index);
        // The style draws the cell without its text first, so selection and focus look as in the
        // other columns; the lines then go on top.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                            option.widget);
        const QFontMetrics metrics(option.font);
        const int line = metrics.height();
        // From left to right a line holds the number, room for a full bar, a gap of 6 pixels and
        // the words. sizeHint adds up the same widths, so the two must change together.
        const int label = LabelWidth(metrics);
        const int bar = BarWidth(metrics);
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        for (std::size_t k = 0; k < bars->lines.size(); ++k) {
            const BarLine& each = bars->lines[k];
            const int top = area.top() + int(k) * line;
            if (each.heading) {
                const QRect text(area.left(), top, area.width(), line);
                painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                                  metrics.elidedText(each.words, Qt::ElideRight, text.width()));
                continue;
            }
            const QString number = QStringLiteral("%1%2")
                                       .arg(each.count)
                                       .arg(each.right ? QStringLiteral(" ✓") : QString());
            painter->drawText(QRect(area.left(), top, label - 4, line),
                              Qt::AlignVCenter | Qt::AlignRight, number);
            const QColor colour = each.right ? option.palette.color(QPalette::Highlight)
                                             : option.palette.color(QPalette::Mid);
            // Multiplied before dividing, as these are integers: a bar width of 42 with 3 of 12
            // gives 10 pixels, while 3 / 12 first would give 0. The 2 pixels off the top and
            // bottom keep neighbouring bars apart.
            painter->fillRect(
                QRect(area.left() + label, top + 2, bar * each.count / bars->of, line - 4), colour);
            const QRect text(area.left() + label + bar + 6, top, area.width() - label - bar - 6,
                             line);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(each.words, Qt::ElideRight, text.width()));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const std::optional<Bars> bars = BarsOf(index);
        if (!bars || bars->lines.empty())
            return QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        const int beforeWords = LabelWidth(metrics) + BarWidth(metrics) + 6;
        int widest = 0;
        for (const BarLine& line : bars->lines) {
            // A heading starts at the cell's left edge, so the room for number and bar is not
            // added to it.
            widest = std::max(widest, metrics.horizontalAdvance(line.words) +
                                          (line.heading ? 0 : beforeWords));
        }
        // The 8 and 4 are the margins paint takes off, 4 pixels at each side and 2 above and
        // below. Three lines of height 16 need 52 pixels.
        return {widest + 8, int(bars->lines.size()) * metrics.height() + 4};
    }

private:
    static int LabelWidth(const QFontMetrics& metrics)
    {
        // Room for a count of three digits with its mark; the trailing space parts it from the
        // bar.
        return metrics.horizontalAdvance(QStringLiteral("999 ✓ "));
    }
    static int BarWidth(const QFontMetrics& metrics) { return 6 * metrics.averageCharWidth(); }
};

// Called from the helper threads, so it works on its arguments alone and touches no widget or
// member of the view.
TestQuestions CountQuestions(std::span<const RecordedAttempt> runs, int testCode,
                             CountedAttempts counted)
{
    TestQuestions questions{QuestionStatistics(testCode, runs, counted), {}};
    questions.rows = QuestionRows(questions.figures);
    return questions;
}

// Sorts by the column's value; equal values keep the questions' order.
class QuestionSort : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const QVariant a = left.data(Qt::UserRole);
        const QVariant b = right.data(Qt::UserRole);
        if (a != b)
            return QVariant::compare(a, b) == QPartialOrdering::Less;
        // The tie-break reads the column at QuestionColumn::Number's place whichever model is
        // behind the proxy, so both column lists need their number at the same place for it to
        // work in either table.
        const int number = ColumnIndex(QuestionColumn::Number);
        return left.siblingAtColumn(number).data(Qt::UserRole).toDouble() <
               right.siblingAtColumn(number).data(Qt::UserRole).toDouble();
    }
};

} // namespace

void QuestionTableModel::setRows(std::vector<QuestionRow> rows)
{
    // The reset tells the proxy and the view that all indexes are void; the view's current row
    // goes with it.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int QuestionTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : int(rows_.size());
}

int QuestionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(QuestionColumns().size());
}

QVariant QuestionTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QuestionRow& row = rows_[std::size_t(index.row())];
    const QuestionColumn column = QuestionColumns()[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: return QuestionCellText(row, column, QLocale());
    // The proxy sorts by this role, so it gives the bare value and not the formatted text: as
    // text, "10" would come before "9".
    case Qt::UserRole:
        if (column == QuestionColumn::Text)
            return row.text;
        return QuestionSortValue(row, column);
    case kOptionCountsRole:
        if (column != QuestionColumn::Options)
            return {};
        // BarsOf reads this list by position and checks for exactly five entries, so a change here
        // needs the same change there.
        return QVariantList{row.figures.options[1], row.figures.options[2], row.figures.options[3],
                            row.rightOption, ShownOptions(row)};
    case kOptionWordsRole: {
        if (column != QuestionColumn::Options)
            return {};
        QStringList words;
        // As many words as the fifth number of kOptionCountsRole says; BarsOf rejects the cell if
        // the two differ.
        for (int option = 1; option <= ShownOptions(row); ++option)
            words << OptionWords(row, option);
        return words;
    }
    case Qt::TextAlignmentRole:
        if (column == QuestionColumn::Text || column == QuestionColumn::Options)
            return {};
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant QuestionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return QuestionColumnTitle(QuestionColumns()[std::size_t(section)]);
}

void TeacherQuestionModel::setRows(std::vector<TeacherQuestionFigures> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TeacherQuestionModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TeacherQuestionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(TeacherColumns().size());
}

QVariant TeacherQuestionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TeacherQuestionFigures& row = rows_[std::size_t(index.row())];
    const TeacherColumn column = TeacherColumns()[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: return TeacherCellText(row, column, QLocale());
    case Qt::UserRole:
        if (column == TeacherColumn::Text)
            return row.text;
        return TeacherSortValue(row, column);
    case kAnswerLinesRole: {
        if (column != TeacherColumn::Answers)
            return {};
        QVariantList lines;
        // The order of words, heading, count and right is the one BarsOf unpacks by position.
        for (const AnswerLine& line : AnswerLines(row, QLocale()))
            lines.push_back(QVariantList{line.words, line.heading, line.count, line.right});
        // Bars are measured against the runs that were asked the question: with 20 asked, an
        // answer given 5 times fills a quarter of the bar's width.
        return QVariantMap{{QStringLiteral("lines"), lines}, {QStringLiteral("of"), row.asked}};
    }
    case Qt::TextAlignmentRole:
        if (column == TeacherColumn::Text || column == TeacherColumn::Type ||
            column == TeacherColumn::Answers)
            return {};
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant TeacherQuestionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return TeacherColumnTitle(TeacherColumns()[std::size_t(section)]);
}

// Both record lists start as empty vectors and not as null pointers, because setTeacherTests and
// showTest dereference them or hand them to a task that does, possibly before any gathering has
// ended.
QuestionView::QuestionView(QWidget* parent)
    : QDialog(parent), runs_(std::make_shared<const std::vector<RecordedAttempt>>()),
      teacherTests_(std::make_shared<const std::vector<TeacherTestRuns>>()),
      figures_(new QFutureWatcher<CountedQuestions>(this)), model_(new QuestionTableModel(this)),
      teacherModel_(new TeacherQuestionModel(this)), proxy_(new QuestionSort(this))
{
    // Connected before the first setFuture, so that even a task that ends at once is noticed.
    connect(figures_, &QFutureWatcher<CountedQuestions>::finished, this,
            &QuestionView::onFiguresDone);
    setWindowTitle(QStringLiteral("Вопросы теста"));
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Qt::UserRole);
    testChoice_ = new QComboBox;
    testChoice_->setAccessibleName(QStringLiteral("Тест"));
    auto* testLabel = new QLabel(QStringLiteral("&Тест:"));
    testLabel->setBuddy(testChoice_);
    summary_ = new QLabel;
    summary_->setWordWrap(true);
    table_ = new QTableView;
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    table_->setWordWrap(true);
    table_->verticalHeader()->hide();
    // The table does not take ownership of a column's delegate; being its child, this one is
    // deleted with it and can move between columns in showTable.
    bars_ = new OptionBars(table_);
    table_->setItemDelegateForColumn(ColumnIndex(QuestionColumn::Options), bars_);
    table_->setAccessibleName(QStringLiteral("Вопросы теста"));
    LetTabLeave(table_);
    StopTabAt(summary_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons->addButton(QStringLiteral("&Экспорт в CSV…"), QDialogButtonBox::ActionRole),
            &QPushButton::clicked, this, &QuestionView::askExportCsv);
    // As in the results window.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this), &QShortcut::activated, this,
            &QuestionView::askExportCsv);
    connect(buttons->addButton(QStringLiteral("Пе&чать…"), QDialogButtonBox::ActionRole),
            &QPushButton::clicked, this, &QuestionView::askPrint);
    editorButton_ =
        buttons->addButton(QStringLiteral("Открыть в &редакторе"), QDialogButtonBox::ActionRole);
    editorButton_->setAccessibleName(QStringLiteral("Открыть в редакторе"));
    editorButton_->setAccessibleDescription(
        QStringLiteral("Открыть выбранный вопрос теста учителя в редакторе тестов"));
    editorButton_->hide();
    connect(editorButton_, &QPushButton::clicked, this, &QuestionView::openInEditor);
    // The selection model belongs to the view's model, which stays the proxy for good. Calling
    // setModel again would create another selection model and lose this connection.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &QuestionView::updateEditorButton);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(testLabel);
    top->addWidget(testChoice_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(summary_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(1000, 700);
    // From here on a new choice starts a count. Code that refills the list blocks the box's
    // signals, or it would start one for each change of the current item.
    connect(testChoice_, &QComboBox::currentIndexChanged, this, &QuestionView::showTest);
}

QuestionView::~QuestionView()
{
    // A task still running is not waited for. It holds its data itself, and with the watcher
    // disconnected its end no longer reaches this object.
    figures_->disconnect(this);
    figures_->setFuture(QFuture<CountedQuestions>()); // its result holds the records too
    // The task does nothing: the pool destroys its captures when it ends, so freeing a large list
    // of records does not hold up the closing window.
    QThreadPool::globalInstance()->start(
        [runs = std::move(runs_), teacherTests = std::move(teacherTests_)] {});
}

void QuestionView::setRuns(std::vector<RecordedAttempt> runs, bool lastAttemptsOnly)
{
    // Moved out once, on the helper thread.
    auto held = std::make_shared<std::vector<RecordedAttempt>>(std::move(runs));
    // The shared pointer makes the function copyable without copying the records. It may be called
    // once, as a second call would return a list already emptied.
    gatherRuns([held] { return std::move(*held); }, lastAttemptsOnly);
}

// Collects the records and counts the first built-in test in one task, then refills the list of
// tests in onFiguresDone. The watcher follows the last future it was given, so a second call, or
// showTest, replaces a count under way and that result is dropped.
void QuestionView::gatherRuns(RunsGathering gather, bool lastAttemptsOnly,
                              TeacherTestsGathering teachers)
{
    lastAttemptsOnly_ = lastAttemptsOnly;
    gathering_ = true;
    summary_->setText(kCounting);
    // Worked out on the window thread, so the task does not read a member that may change
    // meanwhile.
    const auto counted = lastAttemptsOnly ? CountedAttempts::LastPerPupil : CountedAttempts::All;
    figures_->setFuture(QtConcurrent::run([gather = std::move(gather),
                                           teachers = std::move(teachers), counted] {
        CountedQuestions result;
        result.runs = std::make_shared<const std::vector<RecordedAttempt>>(gather());
        // Without this function result.teacherTests stays null, and onFiguresDone then keeps the
        // teachers' tests it already has.
        if (teachers)
            result.teacherTests = std::make_shared<const std::vector<TeacherTestRuns>>(teachers());
        // The set removes duplicates and sorts: records of tests 3, 1 and 3 list tests 1 and 3, in
        // that order.
        std::set<int> tests;
        for (const RecordedAttempt& run : *result.runs) {
            if (IsTestCode(run.record.testCode))
                tests.insert(run.record.testCode);
        }
        result.tests.assign(tests.begin(), tests.end());
        result.gathered = true;
        // The first test is counted because the refilled box will have its first item current.
        // Counting another here would put figures under the wrong title.
        if (!result.tests.empty())
            result.shown = CountQuestions(*result.runs, result.tests.front(), counted);
        return result;
    }));
}

void QuestionView::setTeacherTests(std::vector<TeacherTestRuns> tests)
{
    // The title is taken before the list is rebuilt, since a test's place may differ in the new
    // list while its title still finds it.
    const std::optional<std::size_t> chosen = chosenTeacherTest();
    const QString title = chosen ? testChoice_->currentText() : QString();
    teacherTests_ = std::make_shared<const std::vector<TeacherTestRuns>>(std::move(tests));
    const QSignalBlocker blocker(testChoice_);
    listTeacherTests();
    // The gathering's end shows what is chosen then.
    if (gathering_)
        return;
    // A built-in test on show is left alone. The choice moves if a teacher's test was chosen,
    // whose figures may now be different, or if the built-in table has no rows.
    if (chosen || model_->rowCount() == 0) {
        // A built-in test may bear the same title, so the item found must also carry a teacher's
        // place. If it does not, the first teacher's test is taken: with 3 built-in and 2
        // teachers' tests that is item 5 - 2 = 3.
        const int same = testChoice_->findText(title);
        if (chosen && same >= 0 && testChoice_->itemData(same, kTeacherTestRole).isValid())
            testChoice_->setCurrentIndex(same);
        else if (!teacherTests_->empty())
            testChoice_->setCurrentIndex(testChoice_->count() - int(teacherTests_->size()));
        if (chosenTeacherTest())
            showTest();
    }
}

void QuestionView::listTeacherTests()
{
    // Backwards, as removing an item shifts those after it. The callers block the box's signals,
    // or a removal could start a count halfway through.
    for (int item = testChoice_->count() - 1; item >= 0; --item) {
        if (testChoice_->itemData(item, kTeacherTestRole).isValid())
            testChoice_->removeItem(item);
    }
    // Teachers' tests go after the built-in ones, which setTeacherTests relies on to find the
    // first of them. The number stored is the place in teacherTests_, so the list must be rebuilt
    // whenever that changes.
    for (std::size_t k = 0; k < teacherTests_->size(); ++k) {
        testChoice_->addItem((*teacherTests_)[k].title);
        testChoice_->setItemData(testChoice_->count() - 1, int(k), kTeacherTestRole);
    }
}

std::optional<std::size_t> QuestionView::chosenTeacherTest() const
{
    // Built-in tests have no value under this role, and an empty box gives none either.
    const QVariant teacher = testChoice_->currentData(kTeacherTestRole);
    if (!teacher.isValid())
        return std::nullopt;
    return std::size_t(teacher.toInt());
}

void QuestionView::showTest()
{
    summary_->setText(kCounting);
    // A gathering under way is left to end unseen.
    gathering_ = false;
    if (const std::optional<std::size_t> teacher = chosenTeacherTest()) {
        // The task shares the list it was started with, so the place stays right even if
        // setTeacherTests swaps in another list during the count.
        figures_->setFuture(QtConcurrent::run([tests = teacherTests_, place = *teacher] {
            const TeacherTestRuns& chosen = (*tests)[place];
            CountedQuestions result;
            result.teacher = TeacherQuestions{chosen.path, std::nullopt};
            // Without the test, or with one that lacks its key, the figures stay empty and
            // showTeacherQuestions asks for the file instead.
            if (chosen.test != nullptr && !chosen.test->withoutKey)
                result.teacher->figures = TeacherQuestionStatistics(*chosen.test, chosen.runs);
            return result;
        }));
        return;
    }
    const int code = testChoice_->currentData().toInt();
    const auto counted = lastAttemptsOnly_ ? CountedAttempts::LastPerPupil : CountedAttempts::All;
    figures_->setFuture(QtConcurrent::run([runs = runs_, code, counted] {
        CountedQuestions result;
        result.shown = CountQuestions(*runs, code, counted);
        return result;
    }));
}

void QuestionView::onFiguresDone()
{
    // An empty future counts as finished too, so the one set below calls this slot again. It has
    // no result to take, and the second call must end here.
    if (figures_->future().resultCount() == 0)
        return;
    // A copy, because the future that owns the result is let go next.
    const CountedQuestions result = figures_->result();
    // The records are held by runs_ alone from here, so they can be freed
    // off the window thread.
    figures_->setFuture(QFuture<CountedQuestions>());
    if (result.gathered) {
        gathering_ = false;
        runs_ = result.runs;
        if (result.teacherTests)
            teacherTests_ = result.teacherTests;
        const QSignalBlocker blocker(testChoice_);
        // The first item added to the emptied box becomes the current one, which matches the test
        // gatherRuns has counted. With signals blocked this starts no second count.
        testChoice_->clear();
        for (int code : result.tests)
            testChoice_->addItem(TestTitle(code), code);
        listTeacherTests();
        // No built-in test's records: the first teacher's test is chosen.
        if (!result.shown && !teacherTests_->empty()) {
            // That count ends in this slot again, and figuresShown is emitted then and not now.
            showTest();
            return;
        }
    }
    if (result.teacher) {
        showTeacherQuestions(*result.teacher);
    } else if (!result.shown) {
        showTable(false);
        // Old rows must go: setTeacherTests takes an empty built-in table as leave to choose a
        // teacher's test by itself.
        model_->setRows({});
        summary_->setText(
            QStringLiteral("Среди показанных записей нет ни одной с записью хода теста: "
                           "их сохраняет программа теста вместе с результатом."));
    } else {
        // The table is switched before it is filled and sorted, as the column numbers below belong
        // to this model's columns.
        showTable(false);
        model_->setRows(result.shown->rows);
        summary_->setText(QuestionSummary(result.shown->figures, lastAttemptsOnly_));
        // Hardest first: the smallest share right at the top.
        table_->sortByColumn(ColumnIndex(QuestionColumn::ShareRight), Qt::AscendingOrder);
        fitColumns();
    }
    emit figuresShown();
}

void QuestionView::showTeacherQuestions(const TeacherQuestions& teacher)
{
    showTable(true);
    shownTeacherPath_ = teacher.path;
    if (!teacher.figures) {
        // The rows are cleared so that the table does not show another test's questions beside
        // this message.
        teacherModel_->setRows({});
        summary_->setText(QStringLiteral(
            "файл теста с ответами не найден: откройте его, «Анализ ▸ Файл теста учителя…»"));
    } else {
        teacherModel_->setRows(teacher.figures->questions);
        summary_->setText(TeacherSummary(*teacher.figures));
        table_->sortByColumn(ColumnIndex(TeacherColumn::ShareRight), Qt::AscendingOrder);
        fitColumns();
    }
    // Resetting a model clears the current row without a currentRowChanged signal, so the button
    // has to be brought up to date here.
    updateEditorButton();
}

void QuestionView::showTable(bool teachers)
{
    QAbstractItemModel* wanted =
        teachers ? static_cast<QAbstractItemModel*>(teacherModel_) : model_;
    if (proxy_->sourceModel() == wanted)
        return;
    // The bars' column may stand at a different place in the two tables. Both places are cleared
    // first, so that the delegate does not stay on a column of the other kind.
    table_->setItemDelegateForColumn(ColumnIndex(QuestionColumn::Options), nullptr);
    table_->setItemDelegateForColumn(ColumnIndex(TeacherColumn::Answers), nullptr);
    table_->setItemDelegateForColumn(teachers ? ColumnIndex(TeacherColumn::Answers)
                                              : ColumnIndex(QuestionColumn::Options),
                                     bars_);
    // Changing the proxy's source and not the view's model keeps the selection model and the
    // connection made to it in the constructor.
    proxy_->setSourceModel(wanted);
    // A path left over would name a test that is no longer on show.
    if (!teachers)
        shownTeacherPath_.clear();
    updateEditorButton();
}

bool QuestionView::showsTeacherTest() const { return proxy_->sourceModel() == teacherModel_; }

void QuestionView::updateEditorButton()
{
    // The built-in tests are not the editor's.
    editorButton_->setVisible(showsTeacherTest());
    editorButton_->setEnabled(showsTeacherTest() && !shownTeacherPath_.isEmpty() &&
                              table_->currentIndex().isValid());
}

void QuestionView::openInEditor()
{
    const QModelIndex current = table_->currentIndex();
    if (!showsTeacherTest() || shownTeacherPath_.isEmpty() || !current.isValid())
        return;
    // The view's row is the sorted one: the hardest question stands at row 0 there but may be row
    // 6 of the model, and the unmapped number would open the wrong question.
    const QString question =
        teacherModel_->rows()[std::size_t(proxy_->mapToSource(current).row())].id;
    const QString program = EditorProgram(QCoreApplication::applicationDirPath());
    if (!launchEditor_(program, EditorArguments(shownTeacherPath_, question))) {
        QMessageBox::warning(this, QStringLiteral("Открыть в редакторе"),
                             QStringLiteral("Не удалось запустить редактор тестов (%1): программа "
                                            "не найдена или не запускается.")
                                 .arg(program));
    }
}

void QuestionView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Figures can arrive before the dialog is shown, so the fit is made again on showing.
    fitColumns();
}

void QuestionView::fitColumns()
{
    // The question's text wraps, the options' words are elided.
    const int beside = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // Column numbers depend on the model behind the proxy, so the list is built anew for the table
    // on show.
    const std::vector<int> flexible = showsTeacherTest()
                                          ? std::vector<int>{ColumnIndex(TeacherColumn::Text),
                                                             ColumnIndex(TeacherColumn::Answers)}
                                          : std::vector<int>{ColumnIndex(QuestionColumn::Text),
                                                             ColumnIndex(QuestionColumn::Options)};
    FitWindowToTable(this, table_, flexible, beside);
}

// Valid while the built-in model is behind the proxy, as the mapped numbers index its rows;
// callers check showsTeacherTest() first. The result follows the table's present sorting, and so
// do the CSV and the print.
std::vector<QuestionRow> QuestionView::shownRows() const
{
    std::vector<QuestionRow> rows;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        rows.push_back(
            model_->rows()[std::size_t(proxy_->mapToSource(proxy_->index(row, 0)).row())]);
    }
    return rows;
}

// The counterpart of shownRows for when the teacher's model is behind the proxy, with the same
// order.
std::vector<TeacherQuestionFigures> QuestionView::shownTeacherRows() const
{
    std::vector<TeacherQuestionFigures> rows;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        rows.push_back(
            teacherModel_->rows()[std::size_t(proxy_->mapToSource(proxy_->index(row, 0)).row())]);
    }
    return rows;
}

std::vector<QStringList> QuestionView::shownTexts() const
{
    if (showsTeacherTest())
        return TeacherTableTexts(shownTeacherRows(), locale());
    return QuestionTableTexts(shownRows(), locale());
}

bool QuestionView::exportCsv(const QString& fileName)
{
    const QString test = testChoice_->currentText();
    const auto texts = showsTeacherTest() ? TeacherCsvTexts(test, shownTeacherRows(), locale())
                                          : QuestionCsvTexts(test, shownRows(), locale());
    return SaveCsv(this, fileName, CsvTable(texts, CsvStyleFor(locale())));
}

QString QuestionView::exportName() const
{
    // An empty box has no title to add, so the plain name is used.
    if (testChoice_->currentIndex() < 0)
        return kExportName;
    // A name the file systems of both systems take.
    QString test = testChoice_->currentText();
    // A slash would otherwise be taken for a folder. The title "a/b: c?" becomes "a_b_ c_".
    test.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("_"));
    return QStringLiteral("%1 — %2").arg(kExportName, test);
}

QString QuestionView::reportHtml() const
{
    // The numbers must belong to the same kind of table as the texts passed along, so this choice
    // and the one in shownTexts both follow showsTeacherTest().
    std::set<int> numeric;
    if (showsTeacherTest()) {
        for (TeacherColumn column :
             {TeacherColumn::Number, TeacherColumn::ShareRight, TeacherColumn::MeanCredit,
              TeacherColumn::Answered, TeacherColumn::Asked})
            numeric.insert(ColumnIndex(column));
    } else {
        for (QuestionColumn column :
             {QuestionColumn::Number, QuestionColumn::ShareRight, QuestionColumn::Median,
              QuestionColumn::Discrimination, QuestionColumn::Answered})
            numeric.insert(ColumnIndex(column));
    }
    return TableReportHtml(QStringLiteral("Вопросы теста: %1").arg(testChoice_->currentText()),
                           summary_->text(), shownTexts(), numeric);
}

void QuestionView::askExportCsv()
{
    const QString fileName = AskCsvFile(this, exportName());
    // The result is not needed here, since SaveCsv has already told the user of a failure.
    if (!fileName.isEmpty())
        exportCsv(fileName);
}

// A row per question is wider than high.
void QuestionView::askPrint()
{
    PrintReport(this,
                {QStringLiteral("Вопросы теста: %1").arg(testChoice_->currentText()), reportHtml(),
                 QPageLayout::Landscape, std::nullopt},
                exportName());
}
