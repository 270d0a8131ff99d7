#include "results/questionview.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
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

namespace {

// What the exported files are called at first.
const QString kExportName = QStringLiteral("вопросы");

int ColumnIndex(QuestionColumn column)
{
    const auto& columns = QuestionColumns();
    return int(std::find(columns.begin(), columns.end(), column) - columns.begin());
}

// A line per option: how many chose it with a bar as long as its share
// of the answers, the right one in the highlight colour and marked "✓",
// then the option in words, elided where the column is too narrow (the
// tooltip holds the cell's whole text, as do copying and screen readers).
class OptionBars : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QVariantList counts = index.data(QuestionTableModel::kOptionCountsRole).toList();
        const QStringList words = index.data(QuestionTableModel::kOptionWordsRole).toStringList();
        if (counts.size() != 5 || words.size() != counts[4].toInt())
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                            option.widget);
        const int right = counts[3].toInt();
        const int most = std::max({1, counts[0].toInt(), counts[1].toInt(), counts[2].toInt()});
        const QFontMetrics metrics(option.font);
        const int line = metrics.height();
        const int label = LabelWidth(metrics);
        const int bar = BarWidth(metrics);
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        for (int k = 0; k < words.size(); ++k) {
            const int count = counts[k].toInt();
            const int top = area.top() + k * line;
            const QString number = QStringLiteral("%1%2").arg(count).arg(
                k + 1 == right ? QStringLiteral(" ✓") : QString());
            painter->drawText(QRect(area.left(), top, label - 4, line),
                              Qt::AlignVCenter | Qt::AlignRight, number);
            const QColor colour = k + 1 == right ? option.palette.color(QPalette::Highlight)
                                                 : option.palette.color(QPalette::Mid);
            painter->fillRect(QRect(area.left() + label, top + 2, bar * count / most, line - 4),
                              colour);
            const QRect text(area.left() + label + bar + 6, top, area.width() - label - bar - 6,
                             line);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                              metrics.elidedText(words[k], Qt::ElideRight, text.width()));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList words = index.data(QuestionTableModel::kOptionWordsRole).toStringList();
        if (words.isEmpty())
            return QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        int widest = 0;
        for (const QString& text : words)
            widest = std::max(widest, metrics.horizontalAdvance(text));
        return {LabelWidth(metrics) + BarWidth(metrics) + 6 + widest + 8,
                int(words.size()) * metrics.height() + 4};
    }

private:
    static int LabelWidth(const QFontMetrics& metrics)
    {
        return metrics.horizontalAdvance(QStringLiteral("999 ✓ "));
    }
    static int BarWidth(const QFontMetrics& metrics) { return 6 * metrics.averageCharWidth(); }
};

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
        const int number = ColumnIndex(QuestionColumn::Number);
        return left.siblingAtColumn(number).data(Qt::UserRole).toDouble() <
               right.siblingAtColumn(number).data(Qt::UserRole).toDouble();
    }
};

} // namespace

void QuestionTableModel::setRows(std::vector<QuestionRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int QuestionTableModel::rowCount(const QModelIndex& parent) const
{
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
    case Qt::UserRole:
        if (column == QuestionColumn::Text)
            return row.text;
        return QuestionSortValue(row, column);
    case kOptionCountsRole:
        if (column != QuestionColumn::Options)
            return {};
        return QVariantList{row.figures.options[1], row.figures.options[2], row.figures.options[3],
                            row.rightOption, ShownOptions(row)};
    case kOptionWordsRole: {
        if (column != QuestionColumn::Options)
            return {};
        QStringList words;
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

QuestionView::QuestionView(QWidget* parent)
    : QDialog(parent), runs_(std::make_shared<const std::vector<RecordedAttempt>>()),
      figures_(new QFutureWatcher<CountedQuestions>(this)), model_(new QuestionTableModel(this)),
      proxy_(new QuestionSort(this))
{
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
    table_->setItemDelegateForColumn(ColumnIndex(QuestionColumn::Options), new OptionBars(table_));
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
    connect(testChoice_, &QComboBox::currentIndexChanged, this, &QuestionView::showTest);
}

QuestionView::~QuestionView()
{
    figures_->disconnect(this);
    figures_->setFuture(QFuture<CountedQuestions>()); // its result holds the records too
    QThreadPool::globalInstance()->start([runs = std::move(runs_)] {});
}

void QuestionView::setRuns(std::vector<RecordedAttempt> runs, bool lastAttemptsOnly)
{
    // Moved out once, on the helper thread.
    auto held = std::make_shared<std::vector<RecordedAttempt>>(std::move(runs));
    gatherRuns([held] { return std::move(*held); }, lastAttemptsOnly);
}

void QuestionView::gatherRuns(RunsGathering gather, bool lastAttemptsOnly)
{
    lastAttemptsOnly_ = lastAttemptsOnly;
    summary_->setText(QStringLiteral("Подсчёт ответов…"));
    const auto counted = lastAttemptsOnly ? CountedAttempts::LastPerPupil : CountedAttempts::All;
    figures_->setFuture(QtConcurrent::run([gather = std::move(gather), counted] {
        CountedQuestions result;
        result.runs = std::make_shared<const std::vector<RecordedAttempt>>(gather());
        std::set<int> tests;
        for (const RecordedAttempt& run : *result.runs) {
            if (IsTestCode(run.record.testCode))
                tests.insert(run.record.testCode);
        }
        result.tests.assign(tests.begin(), tests.end());
        result.gathered = true;
        if (!result.tests.empty())
            result.shown = CountQuestions(*result.runs, result.tests.front(), counted);
        return result;
    }));
}

void QuestionView::showTest()
{
    summary_->setText(QStringLiteral("Подсчёт ответов…"));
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
    if (figures_->future().resultCount() == 0)
        return;
    const CountedQuestions result = figures_->result();
    // The records are held by runs_ alone from here, so they can be freed
    // off the window thread.
    figures_->setFuture(QFuture<CountedQuestions>());
    if (result.gathered) {
        runs_ = result.runs;
        const QSignalBlocker blocker(testChoice_);
        testChoice_->clear();
        for (int code : result.tests)
            testChoice_->addItem(TestTitle(code), code);
    }
    if (!result.shown) {
        model_->setRows({});
        summary_->setText(
            QStringLiteral("Среди показанных записей нет ни одной с записью хода теста: "
                           "их сохраняет программа теста вместе с результатом."));
    } else {
        model_->setRows(result.shown->rows);
        summary_->setText(QuestionSummary(result.shown->figures, lastAttemptsOnly_));
        // Hardest first: the smallest share right at the top.
        table_->sortByColumn(ColumnIndex(QuestionColumn::ShareRight), Qt::AscendingOrder);
        fitColumns();
    }
    emit figuresShown();
}

void QuestionView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitColumns();
}

void QuestionView::fitColumns()
{
    // The question's text wraps, the options' words are elided.
    const int beside = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    FitWindowToTable(this, table_,
                     {ColumnIndex(QuestionColumn::Text), ColumnIndex(QuestionColumn::Options)},
                     beside);
}

std::vector<QuestionRow> QuestionView::shownRows() const
{
    std::vector<QuestionRow> rows;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        rows.push_back(
            model_->rows()[std::size_t(proxy_->mapToSource(proxy_->index(row, 0)).row())]);
    }
    return rows;
}

std::vector<QStringList> QuestionView::shownTexts() const
{
    return QuestionTableTexts(shownRows(), locale());
}

bool QuestionView::exportCsv(const QString& fileName)
{
    const auto texts = QuestionCsvTexts(testChoice_->currentText(), shownRows(), locale());
    return SaveCsv(this, fileName, CsvTable(texts, CsvStyleFor(locale())));
}

QString QuestionView::exportName() const
{
    if (testChoice_->currentIndex() < 0)
        return kExportName;
    // A name the file systems of both systems take.
    QString test = testChoice_->currentText();
    test.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("_"));
    return QStringLiteral("%1 — %2").arg(kExportName, test);
}

QString QuestionView::reportHtml() const
{
    std::set<int> numeric;
    for (QuestionColumn column :
         {QuestionColumn::Number, QuestionColumn::ShareRight, QuestionColumn::Median,
          QuestionColumn::Discrimination, QuestionColumn::Answered})
        numeric.insert(ColumnIndex(column));
    return TableReportHtml(QStringLiteral("Вопросы теста: %1").arg(testChoice_->currentText()),
                           summary_->text(), shownTexts(), numeric);
}

void QuestionView::askExportCsv()
{
    const QString fileName = AskCsvFile(this, exportName());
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
