/*
 * Describes a mesh attachment in three texts (its image, the size of its geometry and what moves
 * it) and offers buttons that start or stop editing it in the viewport. showAttachment fills the
 * texts and records the target that startEditing works on. The editing state itself lives in the
 * meshSession store, not here. Nothing here subscribes to a store, so the owner must call
 * showAttachment again after a change, also to bring the button labels up to date.
 */
#include "views/panels/MeshAttachmentInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

#include "model/AttachmentSkins.h"
#include "model/MeshPose.h"
#include "model/Stores.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// Makes one grey, wrapping text line. The parent owns the label, and the object name lets it be
// found from outside.
QLabel* infoText(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setFont(panelFont(theme::kFontSmall));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(theme::textDim.name()));
    return label;
}

// Skin 0 is the default skin; its name is a constant and is not looked up among the attachment
// skins. The name's length is passed along with its data, so it need not end in a null. An unknown
// skin gives an empty text.
QString skinText(const Stores& stores, int skin) {
    if (skin == 0) return QString::fromLatin1(kDefaultSkinName.data(), static_cast<qsizetype>(kDefaultSkinName.size()));
    const AttachmentSkin* found = findAttachmentSkin(stores.slots.state().attachmentSkins, skin);
    return found ? QString::fromStdString(found->name) : QString();
}

}  // namespace

MeshAttachmentInfo::MeshAttachmentInfo(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    image_ = infoText("meshImage", this);
    counts_ = infoText("meshCounts", this);
    moves_ = infoText("meshMoves", this);
    for (QLabel* label : {image_, counts_, moves_}) {
        // Minimum makes the size hint the least height, so the layout does not squeeze wrapped
        // text. The stretch at the end of the layout takes the spare room.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        layout->addWidget(label);
    }
    editMesh_ = new QPushButton(tr("Edit Mesh"), this);
    editMesh_->setObjectName(QStringLiteral("editMesh"));
    editMesh_->setToolTip(tr("Edit the mesh's vertices in the viewport"));
    editWeights_ = new QPushButton(tr("Edit Weights"), this);
    editWeights_->setObjectName(QStringLiteral("editWeights"));
    editWeights_->setToolTip(tr("Paint the mesh's weights in the viewport"));
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addWidget(editMesh_);
    buttons->addWidget(editWeights_);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(editMesh_, &QPushButton::clicked, this, [this] { startEditing(false); });
    connect(editWeights_, &QPushButton::clicked, this, [this] { startEditing(true); });
}

// Fills the panel for one attachment of the slot, and can be called as often as needed: each call
// sets every text, label and visibility anew.
void MeshAttachmentInfo::showAttachment(SlotId slot, const Attachment& attachment) {
    const auto& attachments = stores_.slots.state().attachments;
    // Slot and name together identify the attachment, and the name is copied, so the panel does
    // not keep the reference it was given.
    target_ = std::pair{slot, attachment.name};
    // An attachment without an image path uses its own name as the path.
    const QString path = QString::fromStdString(attachment.imagePath.empty() ? attachment.name : attachment.imagePath);
    image_->setText(tr("Image: %1, %2 × %3").arg(path).arg(attachment.width).arg(attachment.height));
    // The counts come from the mesh that meshSource finds, which need not be the attachment's own.
    // When it finds none, the text says there is no geometry.
    const auto source = meshSource(attachment, attachments);
    if (source) {
        const MeshData& mesh = *source->mesh;
        counts_->setText(tr("%1 vertices (%2 on the hull), %3 triangles")
                             .arg(mesh.vertices.size())
                             .arg(mesh.hull)
                             .arg(mesh.triangles.size()));
    } else {
        counts_->setText(tr("No geometry"));
    }
    QString moves;
    // The link is tested first, so a linked mesh is described by its parent even when the geometry
    // found for it is weighted. If the parent cannot be found in this slot, the text says so and
    // names it.
    if (attachment.link) {
        const MeshLink& link = *attachment.link;
        const Attachment* parent = linkParent(attachment, attachments);
        const QString name = QString::fromStdString(link.parent);
        moves = parent ? tr("The shape of “%1” (%2 skin), with %3")
                             .arg(name, skinText(stores_, parent->skin),
                                  link.sharesDeform ? tr("its deform keys") : tr("deform keys of its own"))
                       : tr("Linked to “%1”, which is no mesh of this slot").arg(name);
    } else if (source && source->mesh->weighted()) {
        // The set counts each bone once, however many vertices it moves. Three vertices moved by
        // bones {1, 2}, {2, 3, 4} and {4} give 4 bones and up to 3 per vertex.
        std::set<BoneId> bones;
        std::size_t most = 0;
        for (const auto& influences : source->mesh->weights) {
            most = std::max(most, influences.size());
            for (const MeshInfluence& i : influences) bones.insert(i.bone);
        }
        moves = tr("Weighted to %1 bones, up to %2 per vertex").arg(bones.size()).arg(most);
    } else {
        moves = tr("Moves with its slot's bone");
    }
    moves_->setText(moves);
    // A linked mesh is shaped by its parent: there is nothing of its own to edit.
    const bool editable = attachment.mesh != nullptr;
    editMesh_->setVisible(editable);
    editWeights_->setVisible(editable);
    const auto& session = stores_.meshSession.state();
    // The session may be on another mesh, so both slot and name must match. Then only the button
    // of the running mode reads "Stop Editing"; the other still offers to switch to its mode.
    const bool editing = editable && session.target == target_;
    editMesh_->setText(editing && session.mode == MeshSessionFields::Mode::Vertices ? tr("Stop Editing") : tr("Edit Mesh"));
    editWeights_->setText(editing && session.mode == MeshSessionFields::Mode::Weights ? tr("Stop Editing")
                                                                                     : tr("Edit Weights"));
}

QString MeshAttachmentInfo::imageText() const { return image_->text(); }
QString MeshAttachmentInfo::countsText() const { return counts_->text(); }
QString MeshAttachmentInfo::movesText() const { return moves_->text(); }

// Starts, switches or ends the editing of the attachment last shown. Before the first
// showAttachment there is no target and the click does nothing.
void MeshAttachmentInfo::startEditing(bool weights) {
    if (!target_) return;
    const auto mode = weights ? MeshSessionFields::Mode::Weights : MeshSessionFields::Mode::Vertices;
    const auto& session = stores_.meshSession.state();
    // The same button again ends the editing.
    if (session.target == target_ && session.mode == mode) {
        stores_.meshSession.edit(std::nullopt);
        return;
    }
    // The mode is set before the target, so it is already right when the session moves to this
    // mesh. Pressing the other button during editing changes the mode and keeps the same target.
    stores_.meshSession.setMode(mode);
    stores_.meshSession.edit(target_);
}

}  // namespace rigwell
