#include "reading/resultsmodel.h"

#include <algorithm>
#include <tuple>

namespace {

// Beyond this many separate runs of added or removed rows a reset is cheaper.
constexpr int kMaxRuns = 64;

auto KeyOf(const ResultRow& entry) { return std::tie(entry.deliveredAt, entry.file, entry.line); }

bool SameEntry(const ResultRow& a, const ResultRow& b)
{
    return a.line == b.line && a.file == b.file && a.percent == b.percent &&
           a.seconds == b.seconds && a.age == b.age && a.name == b.name &&
           a.dateText == b.dateText && a.owner == b.owner && a.marks == b.marks &&
           a.check == b.check && a.handedInMs == b.handedInMs && a.attempt == b.attempt &&
           a.attempts == b.attempts && a.unscored == b.unscored && a.grade == b.grade &&
           a.scoredBy == b.scoredBy;
}

// Runs of consecutive indices, as [first, last] pairs.
std::vector<std::pair<int, int>> Runs(const std::vector<int>& rows)
{
    std::vector<std::pair<int, int>> runs;
    for (int row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row) {
            runs.back().second = row;
        } else {
            runs.emplace_back(row, row);
        }
    }
    return runs;
}

} // namespace

bool ResultsTableModel::setEntries(std::vector<ResultRow> entries, bool classFolder,
                                   std::optional<Column> rankedColumn, std::vector<int> ranks)
{
    ++generation_;
    if (!rankedColumn || ranks.size() != entries.size()) {
        rankedColumn.reset();
        ranks.assign(entries.size(), 0);
    }
    // The new ranks hold from the first change on, so a sorted view places
    // each added row among the others by them.
    rankedColumn_ = rankedColumn;
    bool valuesChanged = false;
    if (classFolder != classFolder_ || entries_.empty() || entries.empty() ||
        !applyChanges(entries, ranks, valuesChanged)) {
        ranks_ = std::move(ranks);
        reset(std::move(entries), classFolder);
    }
    return valuesChanged;
}

void ResultsTableModel::setRanks(Column column, std::vector<int> ranks)
{
    if (ranks.size() != entries_.size())
        return;
    rankedColumn_ = column;
    ranks_ = std::move(ranks);
}

void ResultsTableModel::reset(std::vector<ResultRow> entries, bool classFolder)
{
    beginResetModel();
    entries_ = std::move(entries);
    classFolder_ = classFolder;
    columns_ = ColumnsFor(classFolder);
    endResetModel();
}

bool ResultsTableModel::applyChanges(std::vector<ResultRow>& entries, std::vector<int>& ranks,
                                     bool& valuesChanged)
{
    // One walk through both orders: what only the old has is removed, what
    // only the new has is added, the rest may have changed.
    std::vector<int> removed; // rows of the old
    std::vector<int> added; // rows of the new
    std::vector<int> changed; // rows of the new
    std::vector<int> keptRanks; // the new ranks of the rows kept, in order
    std::size_t i = 0, j = 0;
    while (i < entries_.size() || j < entries.size()) {
        if (j == entries.size() ||
            (i < entries_.size() && KeyOf(entries_[i]) < KeyOf(entries[j]))) {
            removed.push_back(int(i++));
        } else if (i == entries_.size() || KeyOf(entries[j]) < KeyOf(entries_[i])) {
            added.push_back(int(j++));
        } else {
            if (!SameEntry(entries_[i], entries[j]))
                changed.push_back(int(j));
            keptRanks.push_back(ranks[j]);
            ++i, ++j;
        }
    }
    const auto removedRuns = Runs(removed);
    const auto addedRuns = Runs(added);
    if (removedRuns.size() + addedRuns.size() > std::size_t(kMaxRuns) ||
        changed.size() > entries.size() / 2) {
        return false;
    }
    // Removed from the last, so the rows before keep their numbers; then
    // added from the first, each at its place in the new order. The rows
    // kept take their new ranks first; those removed need none.
    std::size_t kept = 0;
    for (std::size_t row = 0; row < entries_.size(); ++row) {
        if (!std::binary_search(removed.begin(), removed.end(), int(row)))
            ranks_[row] = keptRanks[kept++];
    }
    for (auto run = removedRuns.rbegin(); run != removedRuns.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        entries_.erase(entries_.begin() + run->first, entries_.begin() + run->second + 1);
        ranks_.erase(ranks_.begin() + run->first, ranks_.begin() + run->second + 1);
        endRemoveRows();
    }
    for (const auto& [first, last] : addedRuns) {
        beginInsertRows({}, first, last);
        entries_.insert(entries_.begin() + first, std::make_move_iterator(entries.begin() + first),
                        std::make_move_iterator(entries.begin() + last + 1));
        ranks_.insert(ranks_.begin() + first, ranks.begin() + first, ranks.begin() + last + 1);
        endInsertRows();
    }
    valuesChanged = !changed.empty();
    for (int row : changed) {
        entries_[std::size_t(row)] = std::move(entries[std::size_t(row)]);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    return true;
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
    if (!index.isValid())
        return {};
    const Column column = columnAt(index.column());
    const ResultRow& row = entry(index.row());
    switch (role) {
    case Qt::DisplayRole: return CellText(row, column);
    case Qt::ToolTipRole: {
        // A cell too narrow for its text (a long name, many marks) shows it
        // here whole, above the row's file, time of handing in and marks.
        const QString text = CellText(row, column);
        return text.isEmpty() ? DetailsText(row) : text + QLatin1Char('\n') + DetailsText(row);
    }
    case Qt::TextAlignmentRole: {
        const bool number = column == Column::Age || column == Column::Time ||
                            column == Column::Score || column == Column::HandedIn;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default: return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return ColumnTitle(columnAt(section));
}
