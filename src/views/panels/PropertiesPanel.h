#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Bone.h"
#include "model/BonePropertyEditing.h"
#include "model/Store.h"

class QComboBox;
class QScrollArea;

namespace rigwell {

class BoneParentList;

struct Stores;
class AttachmentSection;
class PanelHeader;
class PanelMessage;
class PanelNumberField;
class PanelTextField;

// The primary selected bone's properties: name, position, length, rotation,
// scale, shear, parent and how it inherits from the parent, with the
// attachment section between the header and the rows. Every change of a field is one undo step (and, for numbers in
// animate mode, a keyframe); a new parent keeps the bone where it is drawn.
class PropertiesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesPanel(Stores& stores, QWidget* parent = nullptr);

    // The bone the rows show, none in the empty state.
    std::optional<BoneId> shownBone() const { return boneId_; }
    QString emptyText() const;
    QStringList rowLabels() const;

    PanelHeader* header() const { return header_; }
    AttachmentSection* attachmentSection() const { return section_; }
    PanelTextField* nameField() const { return name_; }
    PanelNumberField* numberField(BoneNumberField field) const;
    QComboBox* parentField() const { return parent_; }
    // How the selected bones inherit from their parents; blank when they differ.
    QComboBox* inheritField() const { return inherit_; }

private:
    void refresh();
    void refreshParents(const std::vector<Bone>& bones, const Bone& bone);
    void chooseParent(int index);
    void refreshInherit();
    void chooseInherit(int index);

    Stores& stores_;
    std::optional<BoneId> boneId_;
    // The bones, their order, names or parents changed since the parent field was filled.
    bool parentsStale_ = true;

    PanelHeader* header_;
    PanelMessage* empty_;
    AttachmentSection* section_;
    QScrollArea* rows_;
    QStringList labels_;
    PanelTextField* name_;
    std::array<PanelNumberField*, 8> numbers_{};
    QComboBox* parent_;
    QComboBox* inherit_;
    BoneParentList* parentList_;

    Subscription editorSubscription_;
    Subscription skeletonSubscription_;
    Subscription animationSubscription_;
};

}  // namespace rigwell
