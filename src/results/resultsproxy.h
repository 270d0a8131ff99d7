#pragma once
// Sorting by value and the filter by name and date range, over the table.
#include <QCollator>
#include <QSortFilterProxyModel>

#include "results/columns.h"

class ResultsTableModel;

class ResultsProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ResultsProxyModel(QObject* parent = nullptr);

    void setEntryFilter(const EntryFilter& filter);
    const EntryFilter& entryFilter() const { return filter_; }

    // The entries shown, in the order shown.
    std::vector<const ResultEntry*> shownEntries() const;
    // The entries the filter lets through, in the table's own order (no
    // mapping through the sort): what the summary and the chart count.
    // With `lastAttemptsOnly`, a pupil's earlier attempts at a test are left out.
    std::vector<const ResultEntry*> acceptedEntries(bool lastAttemptsOnly) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    const ResultsTableModel* table() const;

    EntryFilter filter_;
    QCollator collator_;
};
