#pragma once
// Sorting by value and the filter by name and date range, over the table.
// A large table is sorted by the rows' ranks, worked out on a helper thread
// (sortWanted, see ResultsLoader::sortBy): the order changes when they
// arrive, and the window thread only compares numbers.
#include <QCollator>
#include <QSortFilterProxyModel>

#include "core/classresults/columns.h"

class ResultsTableModel;

class ResultsProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ResultsProxyModel(QObject* parent = nullptr);

    void setEntryFilter(const EntryFilter& filter);
    const EntryFilter& entryFilter() const { return filter_; }

    // The entries shown, in the order shown.
    std::vector<const ResultRow*> shownEntries() const;
    // The entries the filter lets through, in the table's own order (no
    // mapping through the sort): what the summary and the chart count.
    // Only those IsCounted counts.
    std::vector<const ResultRow*> acceptedEntries(bool lastAttemptsOnly, bool leaveMarkedOut) const;

    // Tells the column asked for (sortWanted) and sorts at once when the
    // table's ranks are of it; else sorts when sortWhenRanked() finds them.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The column the view asked to sort by (-1: the log's own order) and
    // its direction, whether or not the rows are in that order yet.
    int wantedColumn() const { return wantedColumn_; }
    // Sorts as asked once the table holds ranks for it; with `again`, also
    // when already sorted so (rows whose values changed may have moved).
    void sortWhenRanked(bool again = false);

signals:
    // The view's column asked to sort by (-1: the table's own order), for
    // the table's ranks of it.
    void sortWanted(int column);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    const ResultsTableModel* table() const;

    EntryFilter filter_;
    QCollator collator_;
    int wantedColumn_ = -1;
    Qt::SortOrder wantedOrder_ = Qt::AscendingOrder;
};
