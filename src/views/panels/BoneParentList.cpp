/*
 * Serves stored id and name pairs as rows, shifted down by one because row 0 is the fixed "None".
 * setEntries swaps the whole list inside a model reset; rowOf adds the shift and data takes it off
 * again.
 */
#include "views/panels/BoneParentList.h"

#include <algorithm>

namespace rigwell {

BoneParentList::BoneParentList(QObject* parent) : QAbstractListModel(parent) {}

bool BoneParentList::setEntries(Entries entries) {
    // Until the first fill there are no rows at all, so an empty first list must still reset to
    // bring in "None".
    if (filled_ && entries == entries_) return false;
    beginResetModel();
    entries_ = std::move(entries);
    filled_ = true;
    endResetModel();
    return true;
}

int BoneParentList::rowOf(std::optional<BoneId> id) const {
    if (!id) return 0;
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.first == *id; });
    // The entry at index 1 is row 2.
    return found == entries_.end() ? 0 : static_cast<int>(found - entries_.begin()) + 1;
}

int BoneParentList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !filled_ ? 0 : static_cast<int>(entries_.size()) + 1;
}

QVariant BoneParentList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::AccessibleTextRole:
            return row == 0 ? QStringLiteral("None") : QString::fromStdString(entries_[static_cast<std::size_t>(row - 1)].second);
        case Qt::UserRole:
            // "None" carries an invalid QVariant, which tells it apart from any bone id.
            return row == 0 ? QVariant() : QVariant(entries_[static_cast<std::size_t>(row - 1)].first);
        default:
            return {};
    }
}

}  // namespace rigwell
