/*
 * Filters the table's rows and puts them in the order asked for, by ready ranks where the table
 * has them and by comparing values otherwise. sort() notes the wish and emits sortWanted; if no
 * ranks of that column are there yet, the rows keep their order until sortWhenRanked() is called
 * and finds them.
 */
#include "results/resultsproxy.h"

#include "reading/resultsmodel.h"

ResultsProxyModel::ResultsProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent), collator_(EntryCollator(QLocale()))
{}

const ResultsTableModel* ResultsProxyModel::table() const
{
    // Holds as long as setSourceModel() is given a ResultsTableModel and nothing else.
    return static_cast<const ResultsTableModel*>(sourceModel());
}

void ResultsProxyModel::setEntryFilter(const EntryFilter& filter)
{
    filter_ = filter;
    invalidateRowsFilter();
}

std::vector<const ResultRow*> ResultsProxyModel::shownEntries() const
{
    std::vector<const ResultRow*> entries;
    entries.reserve(std::size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        // The pointers lead into the table's own entries, so use them before the next reading
        // changes these.
        entries.push_back(&table()->entry(mapToSource(index(row, 0)).row()));
    }
    return entries;
}

std::vector<const ResultRow*> ResultsProxyModel::acceptedEntries(bool lastAttemptsOnly,
                                                                 bool leaveMarkedOut) const
{
    std::vector<const ResultRow*> entries;
    entries.reserve(table()->entries().size());
    for (const ResultRow& entry : table()->entries()) {
        if (IsCounted(entry, lastAttemptsOnly, leaveMarkedOut) && filter_.Accepts(entry))
            entries.push_back(&entry);
    }
    return entries;
}

void ResultsProxyModel::sort(int column, Qt::SortOrder order)
{
    wantedColumn_ = column;
    wantedOrder_ = order;
    // Ranks worked out at once arrive through sortWhenRanked() before this
    // returns; sorting the same way again is then a no-op.
    emit sortWanted(column);
    // Column -1 needs no ranks: the base class goes back to the source order.
    if (column < 0 || column >= table()->columnCount() ||
        table()->rankedColumn() == table()->columnAt(column)) {
        QSortFilterProxyModel::sort(column, order);
    }
}

void ResultsProxyModel::sortWhenRanked(bool again)
{
    if (wantedColumn_ < 0 || wantedColumn_ >= table()->columnCount() ||
        table()->rankedColumn() != table()->columnAt(wantedColumn_)) {
        // Ranks of a column no longer wanted are passed over; the sort waits for its own.
        return;
    }
    const bool sorted = sortColumn() == wantedColumn_ && sortOrder() == wantedOrder_;
    if (sorted && !again)
        return;
    // Sorting again by the same column and direction is a no-op in the
    // base class, so the order is first undone.
    if (sorted)
        QSortFilterProxyModel::sort(-1, wantedOrder_);
    QSortFilterProxyModel::sort(wantedColumn_, wantedOrder_);
}

bool ResultsProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    if (table()->rankedColumn() == table()->columnAt(left.column())) {
        // Ranks are compared by source row, with neither entry nor collator touched.
        return table()->rank(left.row()) < table()->rank(right.row());
    }
    const ResultRow& a = table()->entry(left.row());
    const ResultRow& b = table()->entry(right.row());
    const int order = CompareEntries(a, b, table()->columnAt(left.column()), collator_);
    // Equal values keep the log's order.
    return order != 0 ? order < 0 : left.row() < right.row();
}

bool ResultsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return filter_.Accepts(table()->entry(sourceRow));
}
