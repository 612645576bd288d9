/*
 * Shows the bones as a flattened tree, using a small pool of row widgets for the part in view. A
 * changed bone list or collapse goes through rebuildTree(), which renews tree_ and the content
 * height and then calls showRowsInView(). Scrolling, resizing, selection changes and drags call
 * showRowsInView() directly to hand the pooled widgets to the right bones. The rows report clicks,
 * menu requests and drags as signals; the handlers turn these into edits of the stores, whose
 * notifications bring the result back into the list. Because a widget changes bones as the list
 * scrolls, menus and drags remember bone ids instead of widgets.
 */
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
#include "model/EditorState.h"
#include "model/SkeletonStore.h"
#include "model/Stores.h"
#include "views/panels/BonesPanelMenu.h"
#include "views/panels/BonesPanelRow.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// Blank space above the first row and below the last. The content height, the row positions and
// the pointer lookup all count it, so they have to agree on it.
constexpr int kListPadding = 6;
// How close to the list's top or bottom edge a drag scrolls the list.
constexpr int kAutoScrollEdge = 16;
// Pixels per pointer move, not per unit of time: moveDrag() has no timer, so the list stands still
// while the pointer does.
constexpr int kAutoScrollStep = 8;

bool contains(const std::vector<BoneId>& ids, BoneId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

BonesPanel::BonesPanel(Stores& stores, QWidget* parent)
    : QWidget(parent), stores_(stores), rowHeight_(BonesPanelRow::preferredHeight()) {
    setObjectName(QStringLiteral("bonesPanel"));
    header_ = new PanelHeader(QStringLiteral("\U0001F9B4 Bones"), this);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // The rows are placed by hand, one row height apart: the content is as
    // tall as all of them, its widgets only as many as fit in view.
    content_ = new QWidget(scroll_);
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);  // setWidget turns it on; the column shows through
    content_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    scroll_->verticalScrollBar()->setSingleStep(rowHeight_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &BonesPanel::showRowsInView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);  // room for the bottom border
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(scroll_, 1);

    // The subscription does not fill the list by itself, which is why the constructor ends with a
    // rebuildTree() of its own.
    skeletonSubscription_ = stores_.skeleton.subscribe([this](ChangeMask change) {
        // Poses change on every frame in animate mode; the list shows none of them.
        if (change & SkeletonChange::Bones) rebuildTree();
    });
    editorSubscription_ = stores_.editor.subscribe([this](ChangeMask change) {
        if (!(change & EditorChange::Selection)) return;
        // The rows take their new selected state first; if the reveal then scrolls, valueChanged
        // fills them again for the new position.
        showRowsInView();
        revealPrimaryBone();
    });
    rebuildTree();
}

BonesPanel::~BonesPanel() {
    // The menu is a child of the window, so it would not go away with this panel. If the window
    // has already deleted it, the QPointer is null and the delete does nothing.
    if (menu_) qApp->removeEventFilter(this);
    delete menu_;
}

BonesPanelRow* BonesPanel::rowAt(int index) const {
    // Pool slot 0 shows tree row firstShown_, so with firstShown_ at 10, row 12 is in slot 2. A
    // slot beyond the rows in use is hidden and gives null.
    const int slot = index - firstShown_;
    if (index < 0 || index >= rowCount() || slot < 0 || slot >= rowWidgetCount()) return nullptr;
    BonesPanelRow* row = pool_[static_cast<std::size_t>(slot)];
    return row->isVisibleTo(content_) ? row : nullptr;
}

BonesPanelMenu* BonesPanel::contextMenu() const {
    return menu_;
}

void BonesPanel::rebuildTree() {
    tree_ = boneTreeRows(stores_.skeleton.state().bones, collapsed_);
    // The minimum height gives the scroll bar its range although few widgets exist: 100 rows of 24
    // px need 2 * 6 + 2400 = 2412 px.
    content_->setMinimumHeight(2 * kListPadding + rowCount() * rowHeight_);
    showRowsInView();
}

// The content widget owns the row as its Qt parent; pool_ merely points to it. The connections are
// made once and stay valid as the row changes bones, since the signals about a bone carry its id.
BonesPanelRow* BonesPanel::makeRowWidget() {
    auto* row = new BonesPanelRow(content_);
    connect(row, &BonesPanelRow::clicked, this, &BonesPanel::clickRow);
    connect(row, &BonesPanelRow::removeClicked, this, &BonesPanel::removeOne);
    connect(row, &BonesPanelRow::menuRequested, this, &BonesPanel::openMenu);
    connect(row, &BonesPanelRow::dragStarted, this, &BonesPanel::startDrag);
    connect(row, &BonesPanelRow::dragMoved, this, &BonesPanel::moveDrag);
    connect(row, &BonesPanelRow::dragDropped, this, &BonesPanel::dropDrag);
    connect(row, &BonesPanelRow::collapseToggled, this, &BonesPanel::toggleCollapsed);
    return row;
}

void BonesPanel::showRowsInView() {
    const auto& bones = stores_.skeleton.state().bones;
    const auto& selected = stores_.editor.state().selectedBoneIds;

    // The content may not have its final height yet; the viewport says what shows.
    const int top = scroll_->verticalScrollBar()->value();
    // At least one row height, so a viewport without a size yet still gets rows.
    const int viewHeight = std::max(scroll_->viewport()->height(), rowHeight_);
    // With 24 px rows scrolled to 50, (50 - 6) / 24 gives row 1 as the first. The clamp covers the
    // padding at the top and an empty tree, where both bounds are 0 and no row is wanted.
    firstShown_ = std::clamp((top - kListPadding) / rowHeight_, 0, std::max(0, rowCount() - 1));
    // The two extra rows cover those cut off at the top and bottom edges: a 100 px view of 24 px
    // rows gets 4 + 2 = 6, or fewer near the end of the tree.
    const int wanted = std::min(rowCount() - firstShown_, viewHeight / rowHeight_ + 2);

    while (rowWidgetCount() < wanted) pool_.push_back(makeRowWidget());
    const int width = content_->width();
    for (int slot = 0; slot < rowWidgetCount(); ++slot) {
        BonesPanelRow* row = pool_[static_cast<std::size_t>(slot)];
        if (slot >= wanted) {
            // Kept for later; hidden rather than deleted, as its own click may be on the stack.
            row->hide();
            continue;
        }
        const BoneTreeRow& place = tree_[static_cast<std::size_t>(firstShown_ + slot)];
        // place.index refers to the bone list tree_ was built from, so a changed list needs
        // rebuildTree() before the rows are filled.
        const Bone& bone = bones[place.index];
        row->setGeometry(0, kListPadding + (firstShown_ + slot) * rowHeight_, width, rowHeight_);
        row->setBone(bone.id, bone.name, contains(selected, bone.id));
        row->setTreeInfo(place.depth, place.hasChildren, place.collapsed);
        row->setDragged(dragSource_ == bone.id);
        row->show();
    }
}

void BonesPanel::revealPrimaryBone() {
    const std::optional<BoneId> primary = stores_.editor.state().selectedBoneId;
    // Acts when the primary bone changes, so a Shift+click that leaves it as it was does not
    // scroll the list back to it. The bone is remembered even if its row is hidden under a
    // collapsed one.
    if (primary == revealed_) return;
    revealed_ = primary;
    if (!primary) return;
    const auto place = std::find_if(tree_.begin(), tree_.end(), [&](const BoneTreeRow& row) { return row.id == *primary; });
    if (place == tree_.end()) return;  // under a collapsed bone
    const int index = static_cast<int>(place - tree_.begin());
    // Aims at the row's middle with half a row as margin, which brings in the whole row: for row
    // 10 at 24 px, y is 258 and the margin 12, covering 246 to 270.
    scroll_->ensureVisible(0, kListPadding + index * rowHeight_ + rowHeight_ / 2, 0, rowHeight_ / 2);
}

void BonesPanel::toggleCollapsed(BoneId id) {
    // erase() returns 0 for a bone that was not collapsed, and that bone is then added.
    if (!collapsed_.erase(id)) collapsed_.insert(id);
    rebuildTree();
    emit collapsedChanged(collapsed_);
}

BonesPanelRow* BonesPanel::rowAtGlobal(QPoint globalPos) const {
    const QPoint inViewport = scroll_->viewport()->mapFromGlobal(globalPos);
    if (!scroll_->viewport()->rect().contains(inViewport)) return nullptr;
    const int y = content_->mapFromGlobal(globalPos).y() - kListPadding;
    // Integer division rounds toward zero, so without the check a point in the top padding, say y
    // = -5, would count as row 0.
    return y < 0 ? nullptr : rowAt(y / rowHeight_);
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
    // A right click on a selected bone acts on the whole selection; on another bone it selects
    // that one first. menuBones_ is a copy, so later selection changes do not alter what the menu
    // acts on.
    if (contains(selected, id)) {
        menuBones_ = selected;
    } else {
        menuBones_ = {id};
        stores_.editor.selectBone(id);
    }
    // An open menu is reused and just moves, so the application-wide filter is installed once per
    // menu and closeMenu() removes it once.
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
    // Copied because closeMenu() clears menuBones_, and the edit should keep its ids even if
    // something it sets off closes the menu.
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
    // The content's width sets the width of the rows, the viewport's height how many are needed.
    if (event->type() == QEvent::Resize && (watched == content_ || watched == scroll_->viewport())) {
        showRowsInView();
    }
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
    showRowsInView();
}

void BonesPanel::moveDrag(QPoint globalPos) {
    if (!dragSource_) return;
    const QPoint inViewport = scroll_->viewport()->mapFromGlobal(globalPos);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // In a 300 px viewport, y below 16 scrolls up and y above 284 scrolls down. A changed value
    // refills the rows through valueChanged, and the drag goes on because dragSource_ holds an id.
    if (inViewport.y() < kAutoScrollEdge) bar->setValue(bar->value() - kAutoScrollStep);
    if (inViewport.y() > scroll_->viewport()->height() - kAutoScrollEdge) bar->setValue(bar->value() + kAutoScrollStep);
}

void BonesPanel::dropDrag(QPoint globalPos) {
    // Taken before endDrag(), which resets dragSource_. Ending the drag first also restores the
    // row's look on every way out below.
    const std::optional<BoneId> dragged = dragSource_;
    BonesPanelRow* target = rowAtGlobal(globalPos);
    endDrag();
    if (!dragged) return;
    if (!target) {
        // Below the rows: a root.
        const QPoint inViewport = scroll_->viewport()->mapFromGlobal(globalPos);
        const Bone* bone = stores_.skeleton.findBone(*dragged);
        // The bone may be gone by now, and one that is already a root is left alone. A drop
        // outside the viewport changes nothing.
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
    showRowsInView();
}

void BonesPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), theme::border);
}

}  // namespace rigwell
