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

    // Entries that only add to the end of the present ones arrive as new
    // rows, so the view keeps its sort, filter, selection and scroll place;
    // anything else resets the table.
    void setEntries(std::vector<ResultEntry> entries, bool classFolder);

    const ResultEntry& entry(int row) const { return entries_[std::size_t(row)]; }
    Column columnAt(int column) const { return columns_[std::size_t(column)]; }
    const std::vector<Column>& columns() const { return columns_; }
    bool classFolder() const { return classFolder_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool extendsPresent(const std::vector<ResultEntry>& entries, bool classFolder) const;

    std::vector<ResultEntry> entries_;
    std::vector<Column> columns_ = ColumnsFor(false);
    bool classFolder_ = false;
};
