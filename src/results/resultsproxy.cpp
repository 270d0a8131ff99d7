#include "resultsproxy.h"

#include "resultsmodel.h"

ResultsProxyModel::ResultsProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(true);
}

const ResultsTableModel* ResultsProxyModel::table() const
{
    return static_cast<const ResultsTableModel*>(sourceModel());
}

void ResultsProxyModel::setEntryFilter(const EntryFilter& filter)
{
    filter_ = filter;
    invalidateRowsFilter();
}

std::vector<const ResultEntry*> ResultsProxyModel::shownEntries() const
{
    std::vector<const ResultEntry*> entries;
    entries.reserve(std::size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        entries.push_back(&table()->entry(mapToSource(index(row, 0)).row()));
    }
    return entries;
}

std::vector<const ResultEntry*> ResultsProxyModel::acceptedEntries(bool lastAttemptsOnly) const
{
    std::vector<const ResultEntry*> entries;
    entries.reserve(table()->entries().size());
    for (const ResultEntry& entry : table()->entries()) {
        if ((!lastAttemptsOnly || IsLastAttempt(entry)) && filter_.Accepts(entry)) entries.push_back(&entry);
    }
    return entries;
}

bool ResultsProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const ResultEntry& a = table()->entry(left.row());
    const ResultEntry& b = table()->entry(right.row());
    const int order = CompareEntries(a, b, table()->columnAt(left.column()), collator_);
    // Equal values keep the log's order.
    return order != 0 ? order < 0 : left.row() < right.row();
}

bool ResultsProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return filter_.Accepts(table()->entry(sourceRow));
}
