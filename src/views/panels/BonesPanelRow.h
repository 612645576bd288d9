#pragma once

#include <QPoint>
#include <QWidget>
#include <string>

#include "model/Bone.h"

namespace rigwell {

class HoverFade;

// One row of the bone list: selection dot, name, and the remove glyph that
// shows while the pointer is over the row. It reports what the pointer does;
// the panel decides what that means.
class BonesPanelRow : public QWidget {
    Q_OBJECT
public:
    explicit BonesPanelRow(QWidget* parent = nullptr);

    void setBone(BoneId id, const std::string& name, bool selected);
    BoneId boneId() const { return id_; }
    QString name() const { return QString::fromStdString(name_); }
    bool isSelected() const { return selected_; }

    // Its place in the tree: indented by depth, with a collapse control
    // when it has children.
    void setTreeInfo(int depth, bool hasChildren, bool collapsed);
    int depth() const { return depth_; }
    bool isCollapsed() const { return collapsed_; }
    QRect collapseControlRect() const;
    // Where a drop at `pos` lands: on the row's middle it hangs the dragged
    // bone under this one, near its top or bottom edge it moves it in the list.
    bool isReparentDrop(QPoint pos) const;

    // Drawn at half opacity while it is being dragged.
    void setDragged(bool dragged);
    bool isDragged() const { return dragged_; }

    bool isHovered() const { return hovered_; }
    QRect removeGlyphRect() const;

    // Every row is this tall.
    static int preferredHeight();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked(BoneId id, Qt::KeyboardModifiers modifiers);
    void collapseToggled(BoneId id);
    void removeClicked(BoneId id);
    void menuRequested(BoneId id, QPoint globalPos);
    void dragStarted(BoneId id);
    void dragMoved(QPoint globalPos);
    void dragDropped(QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setHovered(bool hovered);
    void updateGlyphHover(QPoint pos);

    BoneId id_ = -1;
    std::string name_;
    bool selected_ = false;
    bool dragged_ = false;
    bool hovered_ = false;
    int depth_ = 0;
    bool hasChildren_ = false;
    bool collapsed_ = false;

    // Pointer state between press and release.
    bool pressed_ = false;
    bool pressedOnGlyph_ = false;
    bool dragging_ = false;
    QPoint pressPos_;

    HoverFade* rowFade_;
    HoverFade* glyphFade_;
};

}  // namespace rigwell
