#pragma once

#include <QAbstractListModel>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Bone.h"

namespace rigwell {

// The entries of the parent field: "None", then the bones a bone may hang
// from, each with its id as user data. Names are turned into text only for
// the entries a list shows, so a rig of thousands of bones is offered without
// building thousands of items.
class BoneParentList : public QAbstractListModel {
    Q_OBJECT
public:
    using Entries = std::vector<std::pair<BoneId, std::string>>;

    explicit BoneParentList(QObject* parent = nullptr);

    // Replaces the bones offered; false (and no reset) when they are the same.
    bool setEntries(Entries entries);
    // The row offering `id`, or 0 ("None") when it is not offered.
    int rowOf(std::optional<BoneId> id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Entries entries_;
    bool filled_ = false;
};

}  // namespace rigwell
