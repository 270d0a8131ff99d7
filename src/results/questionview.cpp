#include "results/questionview.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "core/bank/questionbank.h"
#include "results/exporter.h"
#include "results/keyboardorder.h"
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

// A bar per option, as long as its share of the answers, the right one in
// the highlight colour and marked "✓"; the cell's text stays for screen
// readers and for copying.
class OptionBars : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const QVariantList counts = index.data(QuestionTableModel::kOptionCountsRole).toList();
        if (counts.size() != 5)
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
        const int labelWidth = metrics.horizontalAdvance(QStringLiteral("3: 999 ✓ "));
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        painter->save();
        for (int k = 0; k < counts[4].toInt(); ++k) {
            const int count = counts[k].toInt();
            const QRect row(area.left(), area.top() + k * line, area.width(), line);
            const QString label = QStringLiteral("%1: %2%3")
                                      .arg(k + 1)
                                      .arg(count)
                                      .arg(k + 1 == right ? QStringLiteral(" ✓") : QString());
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(row.adjusted(0, 0, -(row.width() - labelWidth), 0),
                              Qt::AlignVCenter | Qt::AlignLeft, label);
            const int barWidth = (row.width() - labelWidth) * count / most;
            const QColor colour = k + 1 == right ? option.palette.color(QPalette::Highlight)
                                                 : option.palette.color(QPalette::Mid);
            painter->fillRect(QRect(row.left() + labelWidth, row.top() + 2, barWidth, line - 4),
                              colour);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.data(QuestionTableModel::kOptionCountsRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        return {metrics.horizontalAdvance(QStringLiteral("3: 999 ✓ ")) + 120,
                3 * metrics.height() + 4};
    }
};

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
    : QDialog(parent), model_(new QuestionTableModel(this)), proxy_(new QuestionSort(this))
{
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
    resize(1000, 600);
    connect(testChoice_, &QComboBox::currentIndexChanged, this, &QuestionView::showTest);
}

void QuestionView::setRuns(std::vector<RecordedAttempt> runs, bool lastAttemptsOnly)
{
    runs_ = std::move(runs);
    lastAttemptsOnly_ = lastAttemptsOnly;
    std::set<int> tests;
    for (const RecordedAttempt& run : runs_) {
        if (IsTestCode(run.record.testCode))
            tests.insert(run.record.testCode);
    }
    const QSignalBlocker blocker(testChoice_);
    testChoice_->clear();
    for (int code : tests)
        testChoice_->addItem(TestTitle(code), code);
    showTest();
}

void QuestionView::showTest()
{
    if (testChoice_->currentIndex() < 0) {
        model_->setRows({});
        summary_->setText(
            QStringLiteral("Среди показанных записей нет ни одной с записью хода теста: "
                           "их сохраняет программа теста вместе с результатом."));
        return;
    }
    const int code = testChoice_->currentData().toInt();
    const auto counted = lastAttemptsOnly_ ? CountedAttempts::LastPerPupil : CountedAttempts::All;
    const TestFigures figures = QuestionStatistics(code, runs_, counted);
    model_->setRows(QuestionRows(figures));
    summary_->setText(QuestionSummary(figures, lastAttemptsOnly_));
    // Hardest first: the smallest share right at the top.
    table_->sortByColumn(ColumnIndex(QuestionColumn::ShareRight), Qt::AscendingOrder);
    table_->resizeColumnsToContents();
    table_->setColumnWidth(ColumnIndex(QuestionColumn::Text),
                           std::min(table_->columnWidth(ColumnIndex(QuestionColumn::Text)), 360));
    table_->resizeRowsToContents();
}

std::vector<QStringList> QuestionView::shownTexts() const
{
    std::vector<QuestionRow> rows;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        rows.push_back(
            model_->rows()[std::size_t(proxy_->mapToSource(proxy_->index(row, 0)).row())]);
    }
    return QuestionTableTexts(rows, locale());
}

bool QuestionView::exportCsv(const QString& fileName)
{
    return SaveCsv(this, fileName, CsvTable(shownTexts(), CsvStyleFor(locale())));
}

QString QuestionView::reportHtml() const
{
    return TableReportHtml(QStringLiteral("Вопросы теста: %1").arg(testChoice_->currentText()),
                           summary_->text(), shownTexts());
}

void QuestionView::askExportCsv()
{
    const QString fileName = AskCsvFile(this, kExportName);
    if (!fileName.isEmpty())
        exportCsv(fileName);
}

// A row per question is wider than high.
void QuestionView::askPrint()
{
    PrintReport(this, reportHtml(), QPageLayout::Landscape, kExportName);
}
