#pragma once
// The entries as a table. Each row keeps its entry, so the proxy compares
// values, not texts; and, once worked out on a helper thread, its place in
// the order of the column sorted by (see SortRanks), so sorting compares
// two numbers.
#include <QAbstractTableModel>

#include <optional>
#include <vector>

#include "core/classresults/columns.h"

class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A new reading of the same source arrives as the rows added, removed
    // and changed since the last (entries are matched by delivery time, file
    // and line, the order readings give), so the view keeps its sort,
    // filter, selection and scroll place and only the changes cost time;
    // another source, or changes everywhere, reset the table.
    // `ranks` are those of the new entries in the order of `rankedColumn`,
    // or empty. True when rows kept changed their values, so their places in
    // a sorted view may have changed.
    bool setEntries(std::vector<ResultRow> entries, bool classFolder,
                    std::optional<Column> rankedColumn = {}, std::vector<int> ranks = {});
    // The rows' places in the order of `column`, for the rows as they are.
    void setRanks(Column column, std::vector<int> ranks);
    std::optional<Column> rankedColumn() const { return rankedColumn_; }
    int rank(int row) const { return ranks_[std::size_t(row)]; }
    // Counts every change of the rows, so ranks worked out for rows that
    // have since changed are known to be stale.
    quint64 generation() const { return generation_; }

    const ResultRow& entry(int row) const { return entries_[std::size_t(row)]; }
    const std::vector<ResultRow>& entries() const { return entries_; }
    Column columnAt(int column) const { return columns_[std::size_t(column)]; }
    const std::vector<Column>& columns() const { return columns_; }
    bool classFolder() const { return classFolder_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void reset(std::vector<ResultRow> entries, bool classFolder);
    // False when the changes are too scattered to be worth applying one by
    // one; else `valuesChanged` tells whether rows kept changed.
    bool applyChanges(std::vector<ResultRow>& entries, std::vector<int>& ranks,
                      bool& valuesChanged);

    std::vector<ResultRow> entries_;
    std::vector<Column> columns_ = ColumnsFor(false);
    bool classFolder_ = false;
    std::optional<Column> rankedColumn_;
    std::vector<int> ranks_; // one per row, meaningful while rankedColumn_ is set
    quint64 generation_ = 0;
};
