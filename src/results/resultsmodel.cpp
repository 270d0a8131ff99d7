/*
 * Turns each new reading into the model signals that fit it: none when the entries are the same,
 * inserted rows when the new list only continues the old one, and a full reset for anything else.
 * Views then ask data() and headerData() for texts, which CellText and ColumnTitle make on request
 * from the stored entries.
 */
#include "resultsmodel.h"

#include <algorithm>

namespace {

bool SameEntry(const ResultEntry& a, const ResultEntry& b)
{
    return a.line == b.line && a.file == b.file && a.percent == b.percent &&
           a.seconds == b.seconds && a.name == b.name && a.dateText == b.dateText;
}

}  // namespace

bool ResultsTableModel::extendsPresent(const std::vector<ResultEntry>& entries, bool classFolder) const
{
    // The size is tested first because std::equal reads as many new entries as there are old ones.
    // An empty table is extended by any list of the same kind.
    return classFolder == classFolder_ && entries.size() >= entries_.size() &&
           std::equal(entries_.begin(), entries_.end(), entries.begin(), SameEntry);
}

void ResultsTableModel::setEntries(std::vector<ResultEntry> entries, bool classFolder)
{
    if (extendsPresent(entries, classFolder)) {
        if (entries.size() == entries_.size()) return;
        // The announced range is inclusive: 3 entries growing to 5 insert rows 3 to 4.
        beginInsertRows({}, int(entries_.size()), int(entries.size()) - 1);
        entries_ = std::move(entries);
        endInsertRows();
        return;
    }
    // The columns depend on the kind of source, so they change inside the same reset as the
    // entries.
    beginResetModel();
    entries_ = std::move(entries);
    classFolder_ = classFolder;
    columns_ = ColumnsFor(classFolder);
    endResetModel();
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Column column = columnAt(index.column());
    const ResultEntry& row = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return CellText(row, column);
    case Qt::ToolTipRole:
        return row.file.isEmpty() ? QStringLiteral("Строка %1").arg(row.line)
                                  : QStringLiteral("Файл %1").arg(row.file);
    case Qt::TextAlignmentRole: {
        const bool number = column == Column::Age || column == Column::Time || column == Column::Score;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return ColumnTitle(columnAt(section));
}
