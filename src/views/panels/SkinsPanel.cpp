/*
 * Shows the project's skins as a list and turns clicks and in-place edits into calls on the
 * stores. A signal from a button or the list calls a skin editing function, and when the slots
 * store reports changed skins or another shown skin, refresh() rebuilds the list from its state.
 * While that runs, refreshing_ mutes the list's own signals, so filling it is not taken for an
 * edit. Items carry their skin id, with 0 standing for the default skin, which cannot be renamed
 * or deleted here.
 */
#include "views/panels/SkinsPanel.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/Stores.h"
#include "views/panels/PanelHeader.h"

namespace rigwell {

namespace {

constexpr int kSkinIdRole = Qt::UserRole;

// A missing item gives 0, the same as the default skin, so callers that must tell the two apart
// test the item first.
AttachmentSkinId skinIdOf(const QListWidgetItem* item) { return item ? item->data(kSkinIdRole).toInt() : 0; }

QString shownName(const Stores& stores) {
    const auto& slots = stores.slots.state();
    const AttachmentSkin* skin = findAttachmentSkin(slots.attachmentSkins, slots.shownSkin);
    return QString::fromStdString(skin ? skin->name : std::string(kDefaultSkinName));
}

}  // namespace

SkinsPanel::SkinsPanel(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("skinsPanel"));
    header_ = new PanelHeader(QStringLiteral("Skins"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("skinsList"));
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    list_->setMaximumHeight(110);
    list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);  // asks for its rows
    new_ = new QPushButton(tr("New"), this);
    duplicate_ = new QPushButton(tr("Copy"), this);
    duplicate_->setToolTip(tr("Duplicate the shown skin"));
    rename_ = new QPushButton(tr("Rename"), this);
    delete_ = new QPushButton(tr("Delete"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 8);
    buttons->setSpacing(4);
    for (QPushButton* b : {new_, duplicate_, rename_, delete_}) {
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(header_);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(8, 0, 8, 0);
    listRow->addWidget(list_);
    layout->addLayout(listRow);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!refreshing_ && item) showAttachmentSkin(stores_, skinIdOf(item));
    });
    connect(list_, &QListWidget::itemChanged, this, &SkinsPanel::renamed);
    connect(new_, &QPushButton::clicked, this, [this] {
        newAttachmentSkin(stores_, freeAttachmentSkinName(stores_.slots.state().attachmentSkins, "skin"));
    });
    // The copy's name is built from the shown skin's: for "red" a free name is asked for on the
    // basis of "red copy".
    connect(duplicate_, &QPushButton::clicked, this, [this] {
        const auto& slots = stores_.slots.state();
        duplicateAttachmentSkin(stores_, slots.shownSkin,
                                freeAttachmentSkinName(slots.attachmentSkins, shownName(stores_).toStdString() + " copy"));
    });
    connect(rename_, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* item = list_->currentItem(); item && skinIdOf(item) != 0) list_->editItem(item);
    });
    connect(delete_, &QPushButton::clicked, this,
            [this] { deleteAttachmentSkin(stores_, stores_.slots.state().shownSkin); });
    // Other slot changes are ignored, as a rebuild clears the items and would close a name editor
    // that is open.
    slotsSubscription_ = stores_.slots.subscribe([this](ChangeMask changed) {
        if (changed & (SlotChange::Skins | SlotChange::ShownSkin)) refresh();
    });
    refresh();
}

void SkinsPanel::refresh() {
    // Clearing, setData(), setFlags() and setCurrentItem() below make the list emit its change
    // signals; without this flag they would switch skins or run a rename.
    refreshing_ = true;
    const auto& slots = stores_.slots.state();
    list_->clear();
    auto* base = new QListWidgetItem(QString::fromUtf8(kDefaultSkinName.data(), kDefaultSkinName.size()), list_);
    base->setData(kSkinIdRole, 0);
    // The default row stays current unless a named skin's id matches the shown one.
    QListWidgetItem* current = base;
    for (const AttachmentSkin& skin : slots.attachmentSkins) {
        auto* item = new QListWidgetItem(QString::fromStdString(skin.name), list_);
        item->setData(kSkinIdRole, skin.id);
        // List items are not editable by default, so the default skin's row stays read-only.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (skin.id == slots.shownSkin) current = item;
    }
    list_->setCurrentItem(current);
    const bool named = slots.shownSkin != 0;
    rename_->setEnabled(named);
    delete_->setEnabled(named);
    refreshing_ = false;
}

// Runs when an in-place edit changes an item's text. After a refusal the item still holds the
// typed text, so refresh() is called here to read the name from the store again.
void SkinsPanel::renamed(QListWidgetItem* item) {
    if (refreshing_ || !item) return;
    const AttachmentSkinId id = skinIdOf(item);
    // A refused name (empty, "default", another skin's) puts the old one back.
    if (!renameAttachmentSkin(stores_, id, item->text().toStdString())) refresh();
}

}  // namespace rigwell
