#pragma once
// The entries as a table. Each row keeps its entry, so the proxy compares
// values, not texts.
#include <QAbstractTableModel>

#include <vector>

#include "results/columns.h"

class ResultsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A new reading of the same source arrives as the rows added, removed
    // and changed since the last (entries are matched by delivery time, file
    // and line, the order readings give), so the view keeps its sort,
    // filter, selection and scroll place and only the changes cost time;
    // another source, or changes everywhere, reset the table.
    void setEntries(std::vector<ResultEntry> entries, bool classFolder);

    const ResultEntry& entry(int row) const { return entries_[std::size_t(row)]; }
    const std::vector<ResultEntry>& entries() const { return entries_; }
    Column columnAt(int column) const { return columns_[std::size_t(column)]; }
    const std::vector<Column>& columns() const { return columns_; }
    bool classFolder() const { return classFolder_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reset(std::vector<ResultEntry> entries, bool classFolder);
    // False when the changes are too scattered to be worth applying one by one.
    bool applyChanges(std::vector<ResultEntry>& entries);

    std::vector<ResultEntry> entries_;
    std::vector<Column> columns_ = ColumnsFor(false);
    bool classFolder_ = false;
};
