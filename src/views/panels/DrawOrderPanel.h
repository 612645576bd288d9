#pragma once

#include <QWidget>

#include "model/Slot.h"
#include "model/Store.h"

class QListWidget;
class QToolButton;

namespace rigwell {

struct Stores;
class PanelHeader;

// Every drawn slot, back (top) to front (bottom), as the editor draws them
// now. Dragging a slot in the list, its buttons, or Page Up / Page Down on
// the selected slot move it: in setup mode that changes the setup order
// (the bone tree stays as it is), in animate mode it keys the draw order at
// the current frame. Each move is one undo step.
class DrawOrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit DrawOrderPanel(Stores& stores, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QToolButton* backButton() const { return back_; }
    QToolButton* frontButton() const { return front_; }

    // Moves the selected slot `steps` places towards the front (negative:
    // the back).
    void moveSelected(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void takeDroppedOrder();

    Stores& stores_;
    PanelHeader* header_;
    QListWidget* list_;
    QToolButton* back_;
    QToolButton* front_;
    std::vector<SlotId> shown_;
    std::vector<std::string> names_;
    bool refreshing_ = false;
    Subscription editorSubscription_, skeletonSubscription_, slotsSubscription_, animationSubscription_;
};

}  // namespace rigwell
