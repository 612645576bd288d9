/*
 * Shows the selected bone's name, numbers, parent and inheritance as editable rows, or a hint when
 * there is none. boneId_ ties the two directions together: refresh() sets it to the bone on show,
 * and the edit handlers write to that bone or do nothing when it is empty. Name and numbers are
 * read from the pose, so they follow the animation frame, whereas parent and inheritance come from
 * the skeleton. Store changes lead to refresh(), and the parent list, which is costlier to build,
 * is refilled only for another bone or after the bones have changed.
 */
#include "views/panels/PropertiesPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/BoneInheritEditing.h"
#include "model/Stores.h"
#include "views/panels/AttachmentSection.h"
#include "views/panels/BoneParentList.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/PanelNumberField.h"
#include "views/widgets/PanelNumberText.h"
#include "views/widgets/PanelMessage.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/PanelTextField.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// Ties a bone value to its row: its label, the decimals shown and the step of its field. Scale,
// for instance, shows two decimals and steps by 0.1.
struct NumberRow {
    BoneNumberField field;
    const char* label;
    int decimals;
    double step;
};

// The numeric rows, in the order they appear between "Name" and "Parent".
constexpr NumberRow kNumberRows[] = {
    {BoneNumberField::X, "X", 1, 1},
    {BoneNumberField::Y, "Y", 1, 1},
    {BoneNumberField::Length, "Length", 1, 1},
    {BoneNumberField::Rotation, "Rotation", 1, 1},
    {BoneNumberField::ScaleX, "Scale X", 2, 0.1},
    {BoneNumberField::ScaleY, "Scale Y", 2, 0.1},
    {BoneNumberField::ShearX, "Shear X", 1, 1},
    {BoneNumberField::ShearY, "Shear Y", 1, 1},
};

// The inheritance choices, in the order the field lists them.
struct InheritChoice {
    // Stored as the combo box's item data, so rows can be reordered without changing what a choice
    // means.
    Inherit mode;
    const char* text;
};
constexpr InheritChoice kInheritChoices[] = {
    {Inherit::Rigwell, "Rigwell (offset scaled by parent)"},
    {Inherit::Normal, "Normal"},
    {Inherit::OnlyTranslation, "Only translation"},
    {Inherit::NoRotationOrReflection, "No rotation or reflection"},
    {Inherit::NoScale, "No scale"},
    {Inherit::NoScaleOrReflection, "No scale or reflection"},
};

// The switch has no default, so a compiler can warn when a new field is not handled; the final
// return covers values outside the enum.
double valueOf(const Bone& bone, BoneNumberField field) {
    switch (field) {
        case BoneNumberField::X: return bone.x;
        case BoneNumberField::Y: return bone.y;
        case BoneNumberField::Length: return bone.length;
        case BoneNumberField::Rotation: return bone.rotation;
        case BoneNumberField::ScaleX: return bone.scaleX;
        case BoneNumberField::ScaleY: return bone.scaleY;
        case BoneNumberField::ShearX: return bone.shearX;
        case BoneNumberField::ShearY: return bone.shearY;
    }
    return 0;
}

// One property row: label and input, with a faint bottom border.
class PropertyRow : public QWidget {
public:
    PropertyRow(const QString& label, QWidget* input, QWidget* parent) : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        // The extra pixel at the bottom makes room for the border that paintEvent() draws there.
        layout->setContentsMargins(12, 6, 12, 6 + 1);
        layout->setSpacing(8);
        auto* text = new PanelText(label, panelFont(theme::kFontSmall), theme::textDim, this);
        // One fixed width for every label makes the inputs line up from row to row.
        text->setFixedWidth(60);
        layout->addWidget(text, 0, Qt::AlignVCenter);
        input->setParent(this);
        layout->addWidget(input, 1, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The last pixel row is height() - 1, so a row 30 high gets its border at y = 29.
        QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), theme::border50);
    }
};

}  // namespace

PropertiesPanel::PropertiesPanel(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("propertiesPanel"));
    header_ = new PanelHeader(QStringLiteral("\u2699\uFE0F Properties"), this);

    empty_ = new PanelMessage(QMargins(16, 16, 16, 16), this);
    empty_->setText(QStringLiteral("Select a bone to edit its properties"));

    section_ = new AttachmentSection(stores_, this);

    auto* block = new QWidget();
    block->setAutoFillBackground(false);
    auto* blockLayout = new QVBoxLayout(block);
    blockLayout->setContentsMargins(theme::kPanelInset, 0, 0, 0);
    blockLayout->setSpacing(0);

    name_ = new PanelTextField();
    name_->setFont(panelFont(theme::kFontLabel));
    name_->setAccessibleName(QStringLiteral("Name"));
    // The handler looks up boneId_ when it runs, so one connection serves whichever bone is shown.
    connect(name_, &PanelTextField::edited, this, [this](const QString& text) {
        if (boneId_) editBoneName(stores_, *boneId_, text.toStdString());
    });
    blockLayout->addWidget(new PropertyRow(QStringLiteral("Name"), name_, block));
    labels_ << QStringLiteral("Name");

    for (std::size_t i = 0; i < std::size(kNumberRows); ++i) {
        const NumberRow& row = kNumberRows[i];
        // Copied so that the formatter, which outlives this loop pass, holds its own value.
        const int decimals = row.decimals;
        auto* field = new PanelNumberField(row.step, [decimals](double v) { return formatFixed(v, decimals); });
        field->setFont(panelFont(theme::kFontLabel));
        field->setProperty("panelField", QStringLiteral("property"));
        field->setAccessibleName(QString::fromLatin1(row.label));
        const BoneNumberField which = row.field;
        connect(field, &PanelNumberField::edited, this, [this, which](std::optional<double> typed) {
            // Text that does not read as a finite number stores nothing.
            if (boneId_ && typed) editBoneNumber(stores_, *boneId_, which, *typed);
        });
        // The position in numbers_ is the position in kNumberRows; refresh() and numberField()
        // depend on that match.
        numbers_[i] = field;
        blockLayout->addWidget(new PropertyRow(QString::fromLatin1(row.label), field, block));
        labels_ << QString::fromLatin1(row.label);
    }

    parent_ = new QComboBox();
    parentList_ = new BoneParentList(parent_);
    parent_->setModel(parentList_);
    parent_->setFont(panelFont(theme::kFontLabel));
    parent_->setAccessibleName(QStringLiteral("Parent"));
    parent_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    parent_->setMinimumContentsLength(0);
    parent_->setMinimumWidth(0);
    // With the width ignored and no minimum, a long bone name cannot force the panel wider.
    parent_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // activated fires only for a choice by the user, so setting the row from refreshParents() does
    // not reparent the bone.
    connect(parent_, &QComboBox::activated, this, &PropertiesPanel::chooseParent);
    blockLayout->addWidget(new PropertyRow(QStringLiteral("Parent"), parent_, block));
    labels_ << QStringLiteral("Parent");

    inherit_ = new QComboBox();
    for (const InheritChoice& choice : kInheritChoices)
        inherit_->addItem(QString::fromLatin1(choice.text), static_cast<int>(choice.mode));
    inherit_->setFont(panelFont(theme::kFontLabel));
    inherit_->setAccessibleName(QStringLiteral("Inherit"));
    inherit_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    inherit_->setMinimumContentsLength(0);
    inherit_->setMinimumWidth(0);
    inherit_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(inherit_, &QComboBox::activated, this, &PropertiesPanel::chooseInherit);
    blockLayout->addWidget(new PropertyRow(QStringLiteral("Inherit"), inherit_, block));
    labels_ << QStringLiteral("Inherit");
    blockLayout->addStretch(1);

    rows_ = new QScrollArea(this);
    rows_->setFrameShape(QFrame::NoFrame);
    rows_->setWidgetResizable(true);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->viewport()->setAutoFillBackground(false);
    rows_->setWidget(block);
    block->setAutoFillBackground(false);  // setWidget turns it on; the column shows through

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(empty_);
    layout->addWidget(section_);
    layout->addWidget(rows_, 1);
    layout->addStretch(0);

    editorSubscription_ = stores_.editor.subscribe([this](ChangeMask change) {
        // Other editor changes do not affect the rows, so they cost no refresh.
        if (change & (EditorChange::Selection | EditorChange::Mode)) refresh();
    });
    // In animate mode the fields show the pose of the current frame.
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask change) {
        if (change & (AnimationChange::Keys | AnimationChange::Frame | AnimationChange::Animations)) refresh();
    });
    skeletonSubscription_ = stores_.skeleton.subscribe([this](ChangeMask change) {
        // Set before refresh(), which reads it. If no bone is shown, refresh() returns early and
        // the flag stays set until the list is next filled.
        if (change & SkeletonChange::Bones) parentsStale_ = true;
        refresh();
    });
    refresh();
}

QString PropertiesPanel::emptyText() const {
    return boneId_ ? QString() : empty_->text();
}

QStringList PropertiesPanel::rowLabels() const {
    return labels_;
}

// Returns null for a field that has no row in the table.
PanelNumberField* PropertiesPanel::numberField(BoneNumberField field) const {
    for (std::size_t i = 0; i < std::size(kNumberRows); ++i) {
        if (kNumberRows[i].field == field) return numbers_[i];
    }
    return nullptr;
}

void PropertiesPanel::refresh() {
    const auto& selected = stores_.editor.state().selectedBoneId;
    // The bone as shown: posed at the current frame in animate mode.
    const Bone* bone = selected ? stores_.pose.findBone(*selected) : nullptr;
    if (!bone) {
        // Clearing the id also stops the edit handlers. Picking the same bone again later then
        // counts as another bone, so its fields are reset.
        boneId_.reset();
        empty_->show();
        rows_->hide();
        return;
    }

    // Another bone: whatever was being typed belonged to the last one.
    const bool sameBone = boneId_ == bone->id;
    // Assigned only after the comparison above; the other way round, every bone would look like
    // the same one.
    boneId_ = bone->id;
    empty_->hide();
    rows_->show();

    const QString name = QString::fromStdString(bone->name);
    // A refresh for the same bone can arrive in the middle of typing, for example on a frame
    // change, so it uses the show calls; the reset calls are kept for a change of bone.
    if (sameBone) {
        name_->showStored(name);
    } else {
        name_->resetStored(name);
    }
    for (std::size_t i = 0; i < std::size(kNumberRows); ++i) {
        const double value = valueOf(*bone, kNumberRows[i].field);
        if (sameBone) {
            numbers_[i]->showValue(value);
        } else {
            numbers_[i]->resetValue(value);
        }
    }
    // A pose changes no parent: the field is filled again only for another bone or another tree.
    if (!sameBone || parentsStale_) refreshParents(stores_.skeleton.state().bones, *bone);
    refreshInherit();
}

namespace {

// The bones the inheritance choice applies to: the selection, or the primary
// bone when nothing else is listed.
std::vector<BoneId> inheritTargets(const EditorFields& editor) {
    // The list is used as it is when it has entries; the single selected bone counts only when the
    // list is empty.
    if (!editor.selectedBoneIds.empty()) return editor.selectedBoneIds;
    if (editor.selectedBoneId) return {*editor.selectedBoneId};
    return {};
}

}  // namespace

// Finds the one mode that all target bones share. Once two neighbours differ, mixed stays true:
// Normal, NoScale, NoScale ends blank although the last two agree. With no bone found, shared
// stays empty and the row is blank too.
void PropertiesPanel::refreshInherit() {
    std::optional<Inherit> shared;
    bool mixed = false;
    for (const BoneId id : inheritTargets(stores_.editor.state())) {
        const Bone* bone = stores_.skeleton.findBone(id);
        // An id without a bone is passed over and does not count as a difference.
        if (!bone) continue;
        if (shared && *shared != bone->inherit) mixed = true;
        shared = bone->inherit;
    }
    int row = -1;  // blank: the bones differ
    if (shared && !mixed) row = inherit_->findData(static_cast<int>(*shared));
    const QSignalBlocker blocker(inherit_);
    if (inherit_->currentIndex() != row) inherit_->setCurrentIndex(row);
}

void PropertiesPanel::chooseInherit(int index) {
    // Row -1 is the blank state for differing bones and names no mode to apply.
    if (!boneId_ || index < 0) return;
    const auto mode = static_cast<Inherit>(inherit_->itemData(index).toInt());
    // The model keeps every bone where it is and makes it one step; choosing
    // the mode all of them already have changes nothing.
    setBonesInherit(stores_, inheritTargets(stores_.editor.state()), mode);
    // The combo box already displays the picked row, so it is read back from the bones in case the
    // edit left them unchanged.
    refreshInherit();
}

// Fills the parent list and selects the bone's present parent.
void PropertiesPanel::refreshParents(const std::vector<Bone>& bones, const Bone& bone) {
    // The candidates come in bone-list order, so one walk over the bones names them.
    std::vector<std::pair<BoneId, std::string>> entries;
    const std::vector<BoneId> candidates = parentCandidates(bones, bone.id);
    auto next = candidates.begin();
    for (const Bone& b : bones) {
        if (next == candidates.end()) break;
        // Both lists advance together: with bones 1, 2, 3, 4 and candidates 1, 4, bones 2 and 3
        // are skipped and 4 is taken. The shared order is essential: candidates 4, 1 would take 4
        // at the end of the walk and lose 1.
        if (b.id != *next) continue;
        entries.emplace_back(b.id, b.name);
        ++next;
    }
    // Replacing the entries can move the current row by itself, so signals are blocked before that
    // and not just around the final selection.
    const QSignalBlocker blocker(parent_);
    // The new entries must be in place before rowOf(), which looks the parent up among them.
    parentList_->setEntries(std::move(entries));
    parentsStale_ = false;
    // A parent that is not offered (none, or a bone that no longer exists) shows "None".
    const int current = parentList_->rowOf(bone.parentId);
    if (parent_->currentIndex() != current) parent_->setCurrentIndex(current);
}

void PropertiesPanel::chooseParent(int index) {
    if (!boneId_ || index < 0) return;
    // The parent is compared with the stored bone, not the posed one, since the skeleton is what
    // gets edited.
    const Bone* bone = stores_.skeleton.findBone(*boneId_);
    if (!bone) return;
    const QVariant data = parent_->itemData(index);
    // Validity is tested first because an entry without data means no parent, while toInt() on it
    // would give 0 and pass for a bone id.
    const std::optional<BoneId> chosen = data.isValid() ? std::optional<BoneId>(data.toInt()) : std::nullopt;
    if (chosen == bone->parentId) return;  // picking the entry already shown changes nothing
    reparentBone(stores_, *boneId_, chosen);
}

}  // namespace rigwell
