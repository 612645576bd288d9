/*
 * Drives mesh editing for one attachment: conversion, hull tracing, weights and the viewport
 * session's settings. Each handler calls shown() to find the attachment, checks that it suits the
 * action, calls a model function and passes the outcome to report(). The mesh session holds the
 * edited target, the mode and the selected vertices; this panel writes the first two and reads all
 * three. Changes in the slot, editor or session store come back through refresh(), which sets the
 * edit button and mode with signals blocked so that showing a state does not request it again.
 */
#include "views/panels/MeshPanel.h"

#include <algorithm>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "model/AttachmentSkins.h"
#include "model/MeshEditing.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"
#include "render/ImageCache.h"
#include "views/panels/MeshLinkControls.h"
#include "views/panels/PanelHeader.h"

namespace rigwell {

namespace {

// Copies the alpha channel into a mask, row by row from the top, so pixel (x, y) lands at y *
// width + x: in an image 4 wide, (1, 2) is entry 9. A null image gives an empty mask.
AlphaMask alphaOf(const QImage& image) {
    // The rows are read as QRgb below, which is only valid for a 32-bit format, so any other
    // format is converted first.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    AlphaMask mask{argb.width(), argb.height(), {}};
    // Both sides are widened before multiplying, so a large image cannot overflow int.
    mask.alpha.reserve(static_cast<std::size_t>(argb.width()) * static_cast<std::size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) mask.alpha.push_back(static_cast<std::uint8_t>(qAlpha(row[x])));
    }
    return mask;
}

// The attachment the slot shows under the name in the shown skin, as the
// mesh editing finds it.
const Attachment* shownAttachmentOf(const Stores& stores, SlotId slot, const std::string& name) {
    const SlotFields& slots = stores.slots.state();
    // Callers must handle null, since the slot may have no such attachment in the shown skin.
    return skinAttachment(slots.attachments, slot, name, slots.shownSkin);
}

}  // namespace

MeshPanel::MeshPanel(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("meshPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    header_ = new PanelHeader(tr("Mesh"), this);
    column->addWidget(header_);
    auto* body = new QWidget(this);
    auto* form = new QFormLayout(body);
    form->setContentsMargins(16, 0, 12, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addWidget(body);

    what_ = new QLabel(body);
    what_->setWordWrap(true);
    form->addRow(what_);

    convert_ = new QPushButton(tr("To Mesh"), body);
    convert_->setToolTip(tr("Turn the image into a mesh, its rectangle as the hull"));
    edit_ = new QPushButton(tr("Edit"), body);
    edit_->setToolTip(tr("Edit the mesh in the viewport"));
    edit_->setCheckable(true);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(convert_);
    buttons->addWidget(edit_);
    form->addRow(buttons);
    // Or the image drawn over another mesh's triangles.
    form->addRow(new MeshLinkControls(stores_, body));

    traceCount_ = new QSpinBox(body);
    // Three is the lowest limit because a hull with fewer vertices encloses no area.
    traceCount_->setRange(3, 200);
    traceCount_->setValue(16);
    traceCount_->setToolTip(tr("How many vertices the traced hull has at most"));
    form->addRow(tr("Hull"), traceCount_);
    tracePadding_ = new QSpinBox(body);
    tracePadding_->setRange(0, 64);
    tracePadding_->setValue(2);
    tracePadding_->setToolTip(tr("Pixels the traced hull keeps around the opaque pixels"));
    form->addRow(tr("Padding"), tracePadding_);
    trace_ = new QPushButton(tr("Trace Hull from Image"), body);
    form->addRow(trace_);

    mode_ = new QComboBox(body);
    mode_->addItems({tr("Vertices"), tr("Weights")});
    form->addRow(tr("Mode"), mode_);

    autoWeights_ = new QPushButton(tr("Auto Weights"), body);
    autoWeights_->setToolTip(tr("Weigh the mesh to the selected bones by distance, at most 4 per vertex"));
    form->addRow(autoWeights_);

    weight_ = new QDoubleSpinBox(body);
    weight_->setRange(0, 1);
    weight_->setSingleStep(0.05);
    weight_->setValue(1);
    setWeight_ = new QPushButton(tr("Set"), body);
    setWeight_->setToolTip(tr("The selected vertices' weight for the selected bone"));
    auto* weightRow = new QHBoxLayout();
    weightRow->addWidget(weight_, 1);
    weightRow->addWidget(setWeight_);
    form->addRow(tr("Weight"), weightRow);

    brush_ = new QComboBox(body);
    brush_->addItems({tr("Add"), tr("Subtract"), tr("Replace"), tr("Smooth")});
    form->addRow(tr("Brush"), brush_);
    radius_ = new QSpinBox(body);
    radius_->setRange(2, 400);
    radius_->setValue(30);
    form->addRow(tr("Radius"), radius_);
    strength_ = new QDoubleSpinBox(body);
    strength_->setRange(0.01, 1);
    strength_->setSingleStep(0.05);
    strength_->setValue(0.5);
    form->addRow(tr("Strength"), strength_);

    falloff_ = new QSpinBox(body);
    falloff_->setRange(0, 1000);
    falloff_->setToolTip(tr("In animate mode, vertices within this distance of a dragged one follow it, softly"));
    form->addRow(tr("Falloff"), falloff_);

    message_ = new QLabel(body);
    message_->setWordWrap(true);
    message_->setObjectName(QStringLiteral("meshPanelMessage"));
    form->addRow(message_);

    // Success and failure both go through report(), so a successful conversion also clears an
    // older error.
    connect(convert_, &QPushButton::clicked, this, [this] {
        if (const auto s = shown()) report(convertToMesh(stores_, s->slot, s->name));
    });
    connect(edit_, &QPushButton::toggled, this, [this](bool on) {
        const auto s = shown();
        // Unchecking, or checking with no mesh shown, hands the session an empty target. The
        // button's final state comes from refresh(), which compares the session's target with what
        // is shown.
        stores_.meshSession.edit(on && s && s->mesh ? std::optional(std::pair{s->slot, s->name}) : std::nullopt);
    });
    connect(trace_, &QPushButton::clicked, this, [this] {
        const auto s = shown();
        if (!s || !s->mesh) return;
        const Attachment* a = shownAttachmentOf(stores_, s->slot, s->name);
        if (!a) return;
        const QImage* image = ImageCache::instance().find(a->imageData);
        // The trace needs pixels, so an image that the cache cannot supply ends here with a
        // message and the mesh is left as it was.
        if (!image) return report("the image of \"" + s->name + "\" is not decoded yet");
        report(traceMesh(stores_, s->slot, s->name, alphaOf(*image), traceCount_->value(), tracePadding_->value()));
    });
    connect(mode_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Row 1 is Weights, matching the order of the items added above; any other row means
        // Vertices.
        stores_.meshSession.setMode(index == 1 ? MeshSessionFields::Mode::Weights : MeshSessionFields::Mode::Vertices);
    });
    connect(autoWeights_, &QPushButton::clicked, this, [this] {
        const auto s = shown();
        if (!s || !s->mesh) return;
        // The selected bones and the slot's own; with no other bone chosen,
        // the slot's bone and every bone under it.
        std::vector<BoneId> bones = stores_.editor.state().selectedBoneIds;
        const Slot* slot = stores_.slots.findSlot(s->slot);
        // The slot's bone is added only if the selection lacks it, so it is not listed twice.
        if (slot && std::find(bones.begin(), bones.end(), slot->boneId) == bones.end()) bones.push_back(slot->boneId);
        // At this point a list of one can only be the slot's bone, so its descendants are
        // gathered. Passes repeat until one adds nothing, because a child may come before its
        // parent in the bone list. With bone 1 at the start and the order 3 (under 2), 2 (under
        // 1), the first pass adds 2, the second adds 3 and the third ends the loop. Bones already
        // listed are skipped, so the loop ends even if parents form a ring.
        if (bones.size() < 2 && slot) {
            for (std::size_t added = 1; added > 0;) {
                added = 0;
                for (const Bone& bone : stores_.skeleton.state().bones)
                    if (bone.parentId && std::find(bones.begin(), bones.end(), *bone.parentId) != bones.end() &&
                        std::find(bones.begin(), bones.end(), bone.id) == bones.end())
                        bones.push_back(bone.id), ++added;
            }
        }
        report(autoWeighMesh(stores_, s->slot, s->name, bones));
    });
    connect(setWeight_, &QPushButton::clicked, this, [this] {
        const auto s = shown();
        const auto bone = stores_.editor.state().selectedBoneId;
        if (!s || !s->mesh || !bone) return;
        const Slot* slot = stores_.slots.findSlot(s->slot);
        const Attachment* a = shownAttachmentOf(stores_, s->slot, s->name);
        if (!a || !a->mesh || !slot) return;
        // The entries of all vertices are fetched, the selected ones are changed in this local
        // list, and the whole list is stored in one call, so unselected vertices keep their
        // entries.
        auto weights = weightEntries(*a->mesh, slot->boneId);
        // The selection lives in the session, apart from the mesh, so each index is checked
        // against this mesh: with 4 vertices and a selection of 1 and 7, only vertex 1 changes.
        // The sign test comes first because a negative number would turn into a huge unsigned one.
        for (int v : stores_.meshSession.state().selected)
            if (v >= 0 && static_cast<std::size_t>(v) < weights.size())
                weights[static_cast<std::size_t>(v)] = withBoneWeight(weights[static_cast<std::size_t>(v)], *bone, weight_->value());
        report(setMeshWeights(stores_, s->slot, s->name, weights));
    });
    const auto brushChanged = [this] {
        // The row number is cast straight to WeightBrush, so the items of brush_ must stay in the
        // order of that enum. One call carries all three settings, whichever of them changed.
        stores_.meshSession.setBrush(static_cast<WeightBrush>(brush_->currentIndex()), radius_->value(), strength_->value());
    };
    connect(brush_, &QComboBox::currentIndexChanged, this, brushChanged);
    connect(radius_, &QSpinBox::valueChanged, this, brushChanged);
    connect(strength_, &QDoubleSpinBox::valueChanged, this, brushChanged);
    connect(falloff_, &QSpinBox::valueChanged, this, [this](int value) { stores_.meshSession.setFalloff(value); });

    auto again = [this] { refresh(); };
    subscriptions_.push_back(stores_.slots.subscribe(again));
    subscriptions_.push_back(stores_.editor.subscribe(again));
    // The session can change its target or mode without this panel, and the button and mode box
    // have to follow.
    subscriptions_.push_back(stores_.meshSession.subscribe(again));
    refresh();
}

QString MeshPanel::message() const { return message_->text(); }

// Picks the attachment that the whole panel acts on. The session's target wins; if it is unset or
// no longer found in the shown skin, the selected bone's active attachment is used instead. The
// result holds a copy of the name and flags, not a pointer into the store, so it can be used
// across an edit.
std::optional<MeshPanel::Shown> MeshPanel::shown() const {
    // The mesh being edited stays shown while other bones are picked (for weights).
    if (const auto& target = stores_.meshSession.state().target) {
        if (const Attachment* a = shownAttachmentOf(stores_, target->first, target->second))
            return Shown{a->slotId, a->name, a->mesh != nullptr, a->link != nullptr};
    }
    const auto bone = stores_.editor.state().selectedBoneId;
    if (!bone) return std::nullopt;
    const auto active = activeAttachmentOfBone(stores_.slots, *bone);
    if (!active || !active->attachment) return std::nullopt;
    return Shown{active->slot.id, active->attachment->name, active->attachment->mesh != nullptr,
                 active->attachment->link != nullptr};
}

void MeshPanel::report(const std::optional<std::string>& error) {
    message_->setText(error ? QString::fromStdString(*error) : QString());
}

void MeshPanel::refresh() {
    const auto s = shown();
    const auto& session = stores_.meshSession.state();
    // Slot and name must both match: when shown() has fallen back to the selected bone, the
    // session's target may be a different attachment, and the button must then look unchecked.
    const bool editing = s && session.target && session.target->first == s->slot && session.target->second == s->name;
    what_->setText(!s ? tr("Select a bone whose slot shows an image.")
                      : QString::fromStdString(s->name) +
                            (s->mesh ? tr(" — mesh") : s->linked ? tr(" — linked mesh") : tr(" — image")));
    convert_->setEnabled(s && !s->mesh && !s->linked);
    edit_->setEnabled(s && s->mesh);
    {
        // An unblocked setChecked() would fire toggled and start or end editing from inside a
        // refresh.
        const QSignalBlocker block(edit_);
        edit_->setChecked(editing);
    }
    // These act on mesh vertices, so an image or a linked mesh disables them. The brush, radius,
    // strength and falloff are session settings and stay enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{trace_, traceCount_, tracePadding_, autoWeights_, setWeight_, weight_})
        w->setEnabled(s && s->mesh);
    // Blocked for the same reason as the edit button: otherwise the row change would call
    // setMode() while a session change is being shown.
    const QSignalBlocker block(mode_);
    mode_->setCurrentIndex(session.mode == MeshSessionFields::Mode::Weights ? 1 : 0);
}

}  // namespace rigwell
