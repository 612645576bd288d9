/*
 * Shows the active attachment of the selected bone and lets its offsets be edited. The constructor
 * builds every part once, and refresh() afterwards only fills them and switches their visibility.
 * Data runs in a circle: a store change calls refresh(), which writes the fields, and a typed
 * value goes through edit() towards the stores, whose notification leads back to refresh().
 * target_ ties the two halves together by naming the slot and attachment the fields stand for; it
 * is set only while the offset rows are shown.
 */
#include "views/panels/AttachmentSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "model/Stores.h"
#include "views/panels/AttachmentSectionSwitch.h"
#include "views/panels/MeshAttachmentInfo.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/PanelNumberField.h"
#include "views/widgets/PanelNumberText.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

struct FieldRow {
    AttachmentField field;
    const char* label;
    double step;
};

// The order here is the order on screen and also the index into fields_, so that array needs a
// place for each row. A new row needs its case in valueOf() too, or its field would show 0.
constexpr FieldRow kRows[] = {
    {AttachmentField::X, "Offset X", 1},
    {AttachmentField::Y, "Offset Y", 1},
    {AttachmentField::Rotation, "Rotation", 1},
    {AttachmentField::ScaleX, "Scale X", 0.1},
    {AttachmentField::ScaleY, "Scale Y", 0.1},
};

double valueOf(const Attachment& a, AttachmentField field) {
    switch (field) {
        case AttachmentField::X: return a.x;
        case AttachmentField::Y: return a.y;
        case AttachmentField::Rotation: return a.rotation;
        case AttachmentField::ScaleX: return a.scaleX;
        case AttachmentField::ScaleY: return a.scaleY;
    }
    return 0;
}

// The label belongs to `parent`, which deletes it.
QLabel* dimText(const QString& text, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(panelFont(pixelSize));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(theme::textDim.name()));
    return label;
}

}  // namespace

AttachmentSection::AttachmentSection(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("attachmentSection"));

    // No slot of the bone has an active attachment.
    noAttachment_ = new QWidget(this);
    auto* noLayout = new QVBoxLayout(noAttachment_);
    noLayout->setContentsMargins(0, 0, 0, 0);
    noLayout->setSpacing(0);
    noAttachmentHeader_ = new PanelHeader(QStringLiteral("Attachment"), noAttachment_, 12, 12);
    noLayout->addWidget(noAttachmentHeader_);
    auto* none = dimText(QStringLiteral("No active attachment for this bone"), theme::kFontSmall, noAttachment_);
    none->setContentsMargins(12, 12, 12, 12);
    noLayout->addWidget(none);

    // The active attachment's editor, inset from the left like a panel.
    editor_ = new QWidget(this);
    auto* editorLayout = new QVBoxLayout(editor_);
    editorLayout->setContentsMargins(theme::kPanelInset, 0, 0, 0);
    editorLayout->setSpacing(0);
    editorHeader_ = new PanelHeader(QStringLiteral("Attachment"), editor_, 12, 12);
    switch_ = new AttachmentSectionSwitch(editorHeader_);
    editorHeader_->addTrailing(switch_);
    // The click only changes the store. The switch itself is set in refresh(), so it shows the
    // stored state however that was changed.
    connect(switch_, &AttachmentSectionSwitch::clicked, this, [this] {
        stores_.editor.setAttachmentDragEnabled(!stores_.editor.state().attachmentDragEnabled);
    });
    editorLayout->addWidget(editorHeader_);

    auto* body = new QWidget(editor_);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    bodyLayout->setSpacing(8);
    // The offset rows of an image; a mesh shows what it has instead.
    offsetRows_ = new QWidget(body);
    auto* rowsLayout = new QVBoxLayout(offsetRows_);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    bodyLayout->addWidget(offsetRows_);
    meshInfo_ = new MeshAttachmentInfo(stores_, body);
    bodyLayout->addWidget(meshInfo_);
    rowsLayout->addWidget(dimText(QStringLiteral("Adjust offset to change rotation pivot"), theme::kFontTiny, offsetRows_));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const FieldRow& row = kRows[i];
        auto* line = new QHBoxLayout();
        line->setSpacing(8);
        auto* label =
            new PanelText(QString::fromLatin1(row.label), panelFont(theme::kFontSmall), theme::textDim, offsetRows_);
        label->setFixedWidth(64);
        auto* field = new PanelNumberField(row.step, formatUnrounded, offsetRows_);
        field->setProperty("panelField", QStringLiteral("attachment"));
        field->setAccessibleName(QString::fromLatin1(row.label));
        // A copy for the handler below, which runs long after the loop has moved on.
        const AttachmentField which = row.field;
        connect(field, &PanelNumberField::edited, this,
                [this, which](std::optional<double> typed) { edit(which, typed); });
        fields_[i] = field;
        line->addWidget(label);
        line->addWidget(field, 1);
        rowsLayout->addLayout(line);
    }
    editorLayout->addWidget(body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);  // room for the bottom border
    layout->setSpacing(0);
    layout->addWidget(noAttachment_);
    layout->addWidget(editor_);
    // The height follows the size hint, which changes with the parts shown; refresh() calls
    // updateGeometry() for that reason.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Any of these stores can change what is shown, and each change leads to the same full
    // refresh. The handles are kept in members because dropping one would end its subscription.
    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    skeletonSubscription_ = stores_.skeleton.subscribe([this] { refresh(); });
    slotsSubscription_ = stores_.slots.subscribe([this] { refresh(); });
    meshSessionSubscription_ = stores_.meshSession.subscribe([this] { refresh(); });
    // Fills the section for the current state, without waiting for a first change.
    refresh();
}

// Reads the title from whichever header is on show; an image and a mesh share the editor's. Empty
// while the section is hidden.
QString AttachmentSection::title() const {
    switch (shown_) {
        case Shown::NoAttachment: return noAttachmentHeader_->title();
        case Shown::Editor:
        case Shown::Mesh: return editorHeader_->title();
        case Shown::Nothing: break;
    }
    return {};
}

// Null when the table has no row for the field.
PanelNumberField* AttachmentSection::field(AttachmentField which) const {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        if (kRows[i].field == which) return fields_[i];
    }
    return nullptr;
}

// Works out from the stores what to show, fills that part and only then switches visibility, so
// that a part does not appear with the values of the previous attachment.
void AttachmentSection::refresh() {
    const auto& selected = stores_.editor.state().selectedBoneId;
    const Bone* bone = selected ? stores_.skeleton.findBone(*selected) : nullptr;
    // Two levels of absence matter below: no result at all shows the "No active attachment" text,
    // while a result whose attachment is null hides the whole section, as does having no bone.
    const auto active = bone ? activeAttachmentOfBone(stores_.slots, bone->id) : std::nullopt;

    Shown next = Shown::Nothing;
    if (bone && !active) next = Shown::NoAttachment;
    if (active && active->attachment) next = Shown::Editor;
    // A linked attachment is shown like a mesh, without offset rows.
    if (next == Shown::Editor && (active->attachment->mesh || active->attachment->link)) next = Shown::Mesh;

    switch_->setOn(stores_.editor.state().attachmentDragEnabled);
    if (next == Shown::Editor) {
        const Attachment& attachment = *active->attachment;
        const Target target{active->slot.id, attachment.name};
        // Has to be compared before target_ is replaced below. The fields are told apart by it:
        // showValue() for news about the attachment already on show, resetValue() when the rows
        // pass to another one, so that nothing of the old attachment is carried over.
        const bool sameTarget = target_ == target;
        editorHeader_->setTitle(QStringLiteral("Attachment: %1").arg(QString::fromStdString(attachment.name)));
        for (std::size_t i = 0; i < std::size(kRows); ++i) {
            const double value = valueOf(attachment, kRows[i].field);
            if (sameTarget) {
                fields_[i]->showValue(value);
            } else {
                fields_[i]->resetValue(value);
            }
        }
        target_ = target;
    } else {
        // From here on edit() ignores whatever a hidden field may still send.
        target_.reset();
    }
    if (next == Shown::Mesh) {
        editorHeader_->setTitle(QStringLiteral("Attachment: %1").arg(QString::fromStdString(active->attachment->name)));
        meshInfo_->showAttachment(active->slot.id, *active->attachment);
    }

    // Visibility is touched only when the state changes, as refresh() runs on every store
    // notification. The flag forces the first pass through, because the first state may equal the
    // one shown_ starts with while the widgets have not been set yet.
    if (next != shown_ || !visibilityApplied_) {
        visibilityApplied_ = true;
        shown_ = next;
        noAttachment_->setVisible(shown_ == Shown::NoAttachment);
        editor_->setVisible(shown_ == Shown::Editor || shown_ == Shown::Mesh);
        offsetRows_->setVisible(shown_ == Shown::Editor);
        meshInfo_->setVisible(shown_ == Shown::Mesh);
        // The switch drags an image's offset, which a mesh does not have.
        switch_->setVisible(shown_ == Shown::Editor);
        setVisible(shown_ != Shown::Nothing);
        updateGeometry();
    }
}

// An empty `typed` is passed on as it is, leaving its meaning to editAttachmentField().
void AttachmentSection::edit(AttachmentField field, std::optional<double> typed) {
    if (!target_) return;
    const Target target = *target_;  // the store's answer may replace target_
    editAttachmentField(stores_, target.slotId, target.name, field, typed);
}

// Draws the border in the bottom pixel row, which the layout's margin keeps free of child widgets;
// they would otherwise paint over it.
void AttachmentSection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::border);
}

}  // namespace rigwell
