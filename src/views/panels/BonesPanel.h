#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <set>
#include <vector>

#include "model/Bone.h"
#include "model/Store.h"

class QScrollArea;
class QVBoxLayout;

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
class BonesPanel : public QWidget {
    Q_OBJECT
public:
    explicit BonesPanel(Stores& stores, QWidget* parent = nullptr);
    ~BonesPanel() override;

    int rowCount() const { return static_cast<int>(rows_.size()); }
    BonesPanelRow* rowAt(int index) const;
    PanelHeader* header() const { return header_; }
    QScrollArea* list() const { return scroll_; }

    // The open context menu and the bones it acts on; null when closed.
    BonesPanelMenu* contextMenu() const;
    const std::vector<BoneId>& contextMenuBones() const { return menuBones_; }

    // Bones whose children are hidden.
    const std::set<BoneId>& collapsedBones() const { return collapsed_; }
    void toggleCollapsed(BoneId id);

    // The bone whose row is being dragged, if any.
    std::optional<BoneId> dragSource() const { return dragSource_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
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
    QVBoxLayout* rowsLayout_;
    std::vector<BonesPanelRow*> rows_;

    QPointer<BonesPanelMenu> menu_;
    std::vector<BoneId> menuBones_;
    std::optional<BoneId> dragSource_;
    std::set<BoneId> collapsed_;

    Subscription skeletonSubscription_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
