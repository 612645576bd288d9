#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

#include "model/Bone.h"
#include "model/Store.h"
#include "views/panels/BoneTree.h"

class QScrollArea;

namespace rigwell {

struct Stores;
class BonesPanelMenu;
class BonesPanelRow;
class PanelHeader;

// The bone tree: one row per bone, children indented under their parent, a
// bone with children carrying a collapse control. Click selects, Shift+click
// toggles, the right button opens Duplicate / Remove, the row's glyph removes
// its bone. Dragging a row onto the middle of another hangs its bone under
// that one (keeping its world pose; never under its own descendants); onto
// another's top or bottom edge moves it in the bone list; onto the empty space
// below the rows makes it a root.
//
// Only the rows in view have widgets: a rig of thousands of bones keeps a
// screenful of row widgets that take the bones scrolled into view. A bone
// chosen elsewhere (in the viewport) is scrolled into view.
class BonesPanel : public QWidget {
    Q_OBJECT
public:
    explicit BonesPanel(Stores& stores, QWidget* parent = nullptr);
    ~BonesPanel() override;

    // Rows of the tree, shown or not.
    int rowCount() const { return static_cast<int>(tree_.size()); }
    // The widget showing tree row `index`; null while that row is out of view.
    BonesPanelRow* rowAt(int index) const;
    // Row widgets that exist, shown or kept for reuse.
    int rowWidgetCount() const { return static_cast<int>(pool_.size()); }
    PanelHeader* header() const { return header_; }
    QScrollArea* list() const { return scroll_; }

    // The open context menu and the bones it acts on; null when closed.
    BonesPanelMenu* contextMenu() const;
    const std::vector<BoneId>& contextMenuBones() const { return menuBones_; }

    // Bones whose children are hidden.
    const std::set<BoneId>& collapsedBones() const { return collapsed_; }
    void toggleCollapsed(BoneId id);

signals:
    // A bone's children were hidden or shown again.
    void collapsedChanged(const std::set<BoneId>& collapsed);

public:
    // The bone whose row is being dragged, if any.
    std::optional<BoneId> dragSource() const { return dragSource_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The tree changed (bones, their order, parents or names, or a collapse).
    void rebuildTree();
    // Hands the widgets to the rows in view and fills them in.
    void showRowsInView();
    BonesPanelRow* makeRowWidget();
    // Scrolls a newly chosen primary bone's row into view, wherever it was chosen.
    void revealPrimaryBone();
    BonesPanelRow* rowAtGlobal(QPoint globalPos) const;

    void clickRow(BoneId id, Qt::KeyboardModifiers modifiers);
    void removeOne(BoneId id);
    void openMenu(BoneId id, QPoint globalPos);
    void closeMenu();
    void duplicateFromMenu();
    void removeFromMenu();

    void startDrag(BoneId id);
    void moveDrag(QPoint globalPos);
    void dropDrag(QPoint globalPos);
    void endDrag();

    Stores& stores_;
    PanelHeader* header_;
    QScrollArea* scroll_;
    QWidget* content_;
    int rowHeight_;
    std::vector<BoneTreeRow> tree_;
    std::vector<BonesPanelRow*> pool_;
    int firstShown_ = 0;
    std::optional<BoneId> revealed_;

    QPointer<BonesPanelMenu> menu_;
    std::vector<BoneId> menuBones_;
    std::optional<BoneId> dragSource_;
    std::set<BoneId> collapsed_;

    Subscription skeletonSubscription_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
