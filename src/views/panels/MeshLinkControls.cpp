/*
 * Lets the user draw an image over another mesh's triangles and shows the state of an existing
 * link. Nothing about the attachment is kept between events: target() works it out afresh from the
 * selected bone for every click, toggle and refresh. The handlers pass that target to a model edit
 * and show the error it returns, while a change in the slot or editor store runs refresh(), which
 * rebuilds the list and the enabled states. choices_ and the rows of parents_ must stay in the
 * same order, because a row number is used as an index into choices_.
 */
#include "views/panels/MeshLinkControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/AttachmentKinds.h"
#include "model/AttachmentSkins.h"
#include "model/MeshPose.h"
#include "model/SlotEditing.h"
#include "model/Stores.h"

namespace rigwell {

MeshLinkControls::MeshLinkControls(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    parents_ = new QComboBox(this);
    parents_->setObjectName(QStringLiteral("linkParent"));
    parents_->setToolTip(tr("The mesh whose triangles the image is drawn over"));
    link_ = new QPushButton(tr("Link to Mesh"), this);
    link_->setObjectName(QStringLiteral("linkToMesh"));
    link_->setToolTip(tr("Draw the image over the chosen mesh's triangles"));
    auto* row = new QHBoxLayout();
    row->addWidget(parents_, 1);
    row->addWidget(link_);
    column->addLayout(row);
    shares_ = new QCheckBox(tr("Moves with the mesh's deform keys"), this);
    shares_->setObjectName(QStringLiteral("linkShares"));
    shares_->setChecked(true);
    column->addWidget(shares_);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    column->addWidget(message_);

    connect(link_, &QPushButton::clicked, this, [this] {
        const auto t = target();
        const int chosen = parents_->currentIndex();
        // An empty combo box reports row -1, so the sign is tested before the cast to an unsigned
        // index.
        if (!t || t->linked || chosen < 0 || static_cast<std::size_t>(chosen) >= choices_.size()) return;
        const auto error = linkToMesh(stores_, t->slot, t->name, t->skin, choices_[static_cast<std::size_t>(chosen)],
                                      shares_->isChecked());
        message_->setText(error ? QString::fromStdString(*error) : QString());
    });
    // toggled also fires when code changes the box, which is why refresh() blocks its signals
    // before setting it.
    connect(shares_, &QCheckBox::toggled, this, [this](bool on) {
        const auto t = target();
        if (!t || !t->linked) return;  // for an image, the choice waits for the link
        const auto error = setLinkSharesDeform(stores_, t->slot, t->name, t->skin, on);
        message_->setText(error ? QString::fromStdString(*error) : QString());
    });
    const auto again = [this] { refresh(); };
    subscriptions_.push_back(stores_.slots.subscribe(again));
    subscriptions_.push_back(stores_.editor.subscribe(again));
    refresh();
}

QString MeshLinkControls::message() const { return message_->text(); }

std::optional<MeshLinkControls::Target> MeshLinkControls::target() const {
    const auto bone = stores_.editor.state().selectedBoneId;
    if (!bone) return std::nullopt;
    const auto active = activeAttachmentOfBone(stores_.slots, *bone);
    if (!active || !active->attachment) return std::nullopt;
    const Attachment& a = *active->attachment;
    // A linked attachment passes whatever its kind, an unlinked one only as a region, and one with
    // its own mesh never does.
    if (a.mesh || (!a.link && kindOf(a) != AttachmentKind::Region)) return std::nullopt;
    return Target{active->slot.id, a.name, a.skin, a.link != nullptr};
}

void MeshLinkControls::refresh() {
    const auto t = target();
    const SlotFields& slots = stores_.slots.state();
    choices_ = t ? linkableMeshes(slots, t->slot) : std::vector<LinkableMesh>{};
    // Without the blocker on shares_, setChecked() below would run the toggled handler and write
    // the shown value back as an edit.
    const QSignalBlocker blockParents(parents_);
    const QSignalBlocker blockShares(shares_);
    parents_->clear();
    for (const LinkableMesh& mesh : choices_) {
        const AttachmentSkin* skin = findAttachmentSkin(slots.attachmentSkins, mesh.skin);
        // Skin 0, and an id with no skin in the list, are both labelled with the default skin's
        // name.
        const std::string skinName = mesh.skin == 0 || !skin ? std::string(kDefaultSkinName) : skin->name;
        parents_->addItem(QString::fromStdString(mesh.name + " (" + skinName + ")"));
    }
    const Attachment* linked = nullptr;
    if (t && t->linked)
        for (const Attachment& a : slots.attachments)
            if (a.slotId == t->slot && a.name == t->name && a.skin == t->skin) linked = &a;
    if (linked) {
        // Which mesh it follows, as it follows it now.
        const Attachment* parent = linkParent(*linked, slots.attachments);
        // With no parent found the loop is skipped, and the combo box stays on its first row, if
        // it has one.
        for (std::size_t i = 0; parent && i < choices_.size(); ++i)
            if (choices_[i] == LinkableMesh{parent->name, parent->skin}) parents_->setCurrentIndex(static_cast<int>(i));
        shares_->setChecked(linked->link->sharesDeform);
    }
    // Only for an image or a linked mesh shown.
    setVisible(t.has_value());
    parents_->setEnabled(t && !t->linked && !choices_.empty());
    link_->setEnabled(t && !t->linked && !choices_.empty());
    // A linked mesh can change this even when there is no mesh to choose; an image needs at least
    // one.
    shares_->setEnabled(t.has_value() && (t->linked || !choices_.empty()));
}

}  // namespace rigwell
