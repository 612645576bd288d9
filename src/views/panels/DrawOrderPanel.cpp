/*
 * Lists the slots in drawing order and lets the user reorder them by dragging, with the two header
 * buttons or with Page Up and Page Down. Store changes run refresh(), which refills the list when
 * the order or a name differs from what it last showed. Buttons and keys go through moveSelected()
 * and edit the document directly. A drop goes the other way: the list changes first, and
 * takeDroppedOrder() then offers its order to the document.
 */
#include "views/panels/DrawOrderPanel.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/SlotLookEditing.h"
#include "model/Stores.h"
#include "views/panels/PanelHeader.h"

namespace rigwell {

namespace {

// The slot id travels with its item, so after a drag the new order can be read straight from the
// rows.
constexpr int kSlotIdRole = Qt::UserRole;

QToolButton* moveButton(const QString& text, const QString& tip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

DrawOrderPanel::DrawOrderPanel(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("drawOrderPanel"));
    header_ = new PanelHeader(tr("Draw Order"), this);
    back_ = moveButton(QStringLiteral("\u25B2"), tr("Draw further back (Page Up)"), QStringLiteral("drawOrderBack"),
                       header_);
    front_ = moveButton(QStringLiteral("\u25BC"), tr("Draw further in front (Page Down)"),
                        QStringLiteral("drawOrderFront"), header_);
    header_->addTrailing(back_);
    header_->addTrailing(front_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("drawOrderList"));
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setToolTip(tr("Slots back (top) to front (bottom); drag to reorder"));
    list_->installEventFilter(this);
    list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);  // asks for its rows

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(list_, 1);

    connect(back_, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(front_, &QToolButton::clicked, this, [this] { moveSelected(1); });
    // A drop has moved the row in the list: the list's order becomes the
    // document's once the drop is done.
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // rowsMoved arrives while the list is still handling the move, and taking the order can
        // lead to refresh() clearing the list, so it waits for the event loop. Moves during a
        // refill are not drops and are skipped.
        if (!refreshing_) QTimer::singleShot(0, this, &DrawOrderPanel::takeDroppedOrder);
    });

    const auto changed = [this] { refresh(); };
    editorSubscription_ = stores_.editor.subscribe(changed);
    skeletonSubscription_ = stores_.skeleton.subscribe(changed);
    slotsSubscription_ = stores_.slots.subscribe(changed);
    animationSubscription_ = stores_.animation.subscribe(changed);
    refresh();
}

void DrawOrderPanel::refresh() {
    const std::vector<SlotId> order = shownDrawOrder(stores_);
    std::vector<std::string> names;
    names.reserve(order.size());
    for (const SlotId id : order) {
        const Slot* slot = stores_.slots.findSlot(id);
        names.push_back(slot ? slot->name : std::string());
    }
    // Many store changes touch neither order nor names; leaving here spares the list a refill that
    // would disturb its scroll position or a drag.
    if (order == shown_ && names == names_) return;
    const QListWidgetItem* current = list_->currentItem();
    // The selection is kept by slot id, as clear() deletes the items. If the slot is no longer
    // listed, nothing is selected again.
    const int selected = current ? current->data(kSlotIdRole).toInt() : -1;
    refreshing_ = true;
    list_->clear();
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(names[i]), list_);
        item->setData(kSlotIdRole, order[i]);
        if (order[i] == selected) list_->setCurrentItem(item);
    }
    refreshing_ = false;
    shown_ = order;
    names_ = std::move(names);
}

// Negative steps move toward the back, which is up in the list. The id is read before the edit,
// since a refresh it causes deletes the item.
void DrawOrderPanel::moveSelected(int steps) {
    const QListWidgetItem* current = list_->currentItem();
    if (!current) return;
    moveSlotInDrawOrder(stores_, current->data(kSlotIdRole).toInt(), steps);
}

void DrawOrderPanel::takeDroppedOrder() {
    std::vector<SlotId> order;
    for (int i = 0; i < list_->count(); ++i) order.push_back(list_->item(i)->data(kSlotIdRole).toInt());
    if (!setDrawOrder(stores_, order)) {
        // The document's order still equals shown_, so refresh() would return early and leave the
        // dropped order on view; clearing shown_ forces the refill.
        shown_.clear();  // nothing taken: show the document's order again
        refresh();
    }
}

bool DrawOrderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
            moveSelected(key->key() == Qt::Key_PageUp ? -1 : 1);
            // Consumes the key, so the list does not also page its selection. Other keys reach the
            // list as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace rigwell
