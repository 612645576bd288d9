#include "views/panels/BonesPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "model/BoneEditing.h"
#include "model/BonePropertyEditing.h"
#include "views/panels/BoneTree.h"
#include "model/Stores.h"
#include "views/panels/BonesPanelMenu.h"
#include "views/panels/BonesPanelRow.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kListPadding = 6;
// How close to the list's top or bottom edge a drag scrolls the list.
constexpr int kAutoScrollEdge = 16;
constexpr int kAutoScrollStep = 8;

bool contains(const std::vector<BoneId>& ids, BoneId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

BonesPanel::BonesPanel(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("bonesPanel"));
    header_ = new PanelHeader(QStringLiteral("\U0001F9B4 Bones"), this);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget(scroll_);
    content_->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(content_);
    rowsLayout_->setContentsMargins(0, kListPadding, 0, kListPadding);
    rowsLayout_->setSpacing(0);
    rowsLayout_->addStretch(1);
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);  // setWidget turns it on; the column shows through

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);  // room for the bottom border
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(scroll_, 1);

    skeletonSubscription_ = stores_.skeleton.subscribe([this] { refresh(); });
    editorSubscription_ = stores_.editor.subscribe([this] { refresh(); });
    refresh();
}

BonesPanel::~BonesPanel() {
    if (menu_) qApp->removeEventFilter(this);
    delete menu_;
}

BonesPanelRow* BonesPanel::rowAt(int index) const {
    if (index < 0 || index >= rowCount()) return nullptr;
    return rows_[static_cast<std::size_t>(index)];
}

BonesPanelMenu* BonesPanel::contextMenu() const {
    return menu_;
}

void BonesPanel::refresh() {
    const auto& bones = stores_.skeleton.state().bones;
    const auto& selected = stores_.editor.state().selectedBoneIds;
    const std::vector<BoneTreeRow> tree = boneTreeRows(bones, collapsed_);

    // Rows are positions in the tree; only the count changes the widgets.
    while (rows_.size() < tree.size()) {
        auto* row = new BonesPanelRow(content_);
        connect(row, &BonesPanelRow::clicked, this, &BonesPanel::clickRow);
        connect(row, &BonesPanelRow::removeClicked, this, &BonesPanel::removeOne);
        connect(row, &BonesPanelRow::menuRequested, this, &BonesPanel::openMenu);
        connect(row, &BonesPanelRow::dragStarted, this, &BonesPanel::startDrag);
        connect(row, &BonesPanelRow::dragMoved, this, &BonesPanel::moveDrag);
        connect(row, &BonesPanelRow::dragDropped, this, &BonesPanel::dropDrag);
        connect(row, &BonesPanelRow::collapseToggled, this, &BonesPanel::toggleCollapsed);
        rowsLayout_->insertWidget(static_cast<int>(rows_.size()), row);
        rows_.push_back(row);
    }
    while (rows_.size() > tree.size()) {
        // Later: the row may be the one whose click is being handled.
        BonesPanelRow* row = rows_.back();
        rows_.pop_back();
        row->hide();
        row->deleteLater();
    }
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const Bone& bone = bones[tree[i].index];
        rows_[i]->setBone(bone.id, bone.name, contains(selected, bone.id));
        rows_[i]->setTreeInfo(tree[i].depth, tree[i].hasChildren, tree[i].collapsed);
        rows_[i]->setDragged(dragSource_ == bone.id);
    }
}

void BonesPanel::toggleCollapsed(BoneId id) {
    if (!collapsed_.erase(id)) collapsed_.insert(id);
    refresh();
}

BonesPanelRow* BonesPanel::rowAtGlobal(QPoint globalPos) const {
    const QPoint inViewport = scroll_->viewport()->mapFromGlobal(globalPos);
    if (!scroll_->viewport()->rect().contains(inViewport)) return nullptr;
    for (BonesPanelRow* row : rows_) {
        if (row->isVisible() && row->rect().contains(row->mapFromGlobal(globalPos))) return row;
    }
    return nullptr;
}

void BonesPanel::clickRow(BoneId id, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ShiftModifier) {
        stores_.editor.toggleBoneSelection(id);
    } else {
        stores_.editor.selectBone(id);
    }
    closeMenu();
}

void BonesPanel::removeOne(BoneId id) {
    removeBones(stores_, {id});
    closeMenu();
}

void BonesPanel::openMenu(BoneId id, QPoint globalPos) {
    const auto& selected = stores_.editor.state().selectedBoneIds;
    if (contains(selected, id)) {
        menuBones_ = selected;
    } else {
        menuBones_ = {id};
        stores_.editor.selectBone(id);
    }
    if (!menu_) {
        menu_ = new BonesPanelMenu(window());
        connect(menu_, &BonesPanelMenu::duplicateChosen, this, &BonesPanel::duplicateFromMenu);
        connect(menu_, &BonesPanelMenu::removeChosen, this, &BonesPanel::removeFromMenu);
        qApp->installEventFilter(this);
    }
    menu_->openAt(window()->mapFromGlobal(globalPos));
}

void BonesPanel::closeMenu() {
    if (!menu_) return;
    qApp->removeEventFilter(this);
    menu_->hide();
    menu_->deleteLater();  // an entry's click may still be on the stack
    menu_ = nullptr;
    menuBones_.clear();
}

void BonesPanel::duplicateFromMenu() {
    const std::vector<BoneId> ids = menuBones_;
    duplicateBones(stores_, ids);
    closeMenu();
}

void BonesPanel::removeFromMenu() {
    const std::vector<BoneId> ids = menuBones_;
    removeBones(stores_, ids);
    closeMenu();
}

bool BonesPanel::eventFilter(QObject* watched, QEvent* event) {
    // While the menu is open: a press anywhere in this panel outside the
    // menu closes it; the press itself goes on to its target.
    if (menu_ && event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inPanel = widget && (widget == this || isAncestorOf(widget));
        const bool inMenu = widget && (widget == menu_ || menu_->isAncestorOf(widget));
        if (inPanel && !inMenu) closeMenu();
    }
    return QWidget::eventFilter(watched, event);
}

void BonesPanel::startDrag(BoneId id) {
    dragSource_ = id;
    refresh();
}

void BonesPanel::moveDrag(QPoint globalPos) {
    if (!dragSource_) return;
    const QPoint inViewport = scroll_->viewport()->mapFromGlobal(globalPos);
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (inViewport.y() < kAutoScrollEdge) bar->setValue(bar->value() - kAutoScrollStep);
    if (inViewport.y() > scroll_->viewport()->height() - kAutoScrollEdge) bar->setValue(bar->value() + kAutoScrollStep);
}

void BonesPanel::dropDrag(QPoint globalPos) {
    const std::optional<BoneId> dragged = dragSource_;
    BonesPanelRow* target = rowAtGlobal(globalPos);
    endDrag();
    if (!dragged) return;
    if (!target) {
        // Below the rows: a root.
        const QPoint inViewport = scroll_->viewport()->mapFromGlobal(globalPos);
        const Bone* bone = stores_.skeleton.findBone(*dragged);
        if (scroll_->viewport()->rect().contains(inViewport) && bone && bone->parentId) {
            reparentBone(stores_, *dragged, std::nullopt);
        }
        return;
    }
    if (target->boneId() == *dragged) return;
    if (target->isReparentDrop(target->mapFromGlobal(globalPos))) {
        const Bone* bone = stores_.skeleton.findBone(*dragged);
        // Already its parent: nothing to change, no undo step.
        if (bone && bone->parentId != target->boneId()) reparentBone(stores_, *dragged, target->boneId());
        return;
    }
    moveBoneOnto(stores_, *dragged, target->boneId());
}

void BonesPanel::endDrag() {
    dragSource_.reset();
    refresh();
}

void BonesPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::border);
}

}  // namespace rigwell
