#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "model/Slot.h"
#include "model/Store.h"
#include "views/widgets/FileRequests.h"

class QScrollArea;

namespace rigwell {

struct Stores;
class PanelHeader;
class PanelIconButton;
class PanelMessage;

// The selected bone's slots: add and delete slots, upload images into a
// slot as attachments, and choose each slot's active attachment.
class SlotsPanel : public QWidget {
    Q_OBJECT
public:
    SlotsPanel(Stores& stores, FileRequests files, QWidget* parent = nullptr);

    PanelHeader* header() const { return header_; }
    PanelIconButton* addButton() const { return addButton_; }
    // The text shown in place of a list ("Select a bone …", "No slots …"),
    // or empty while slots are listed.
    QString message() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the panel shows, compared so that unrelated store changes (a
    // bone moving every frame) rebuild nothing.
    struct View {
        struct SlotRow {
            SlotId id = 0;
            std::string name;
            std::optional<std::string> activeName;
            std::optional<std::string> activePath;
            std::vector<std::string> attachmentNames;
            // How it looks as drawn now, and whether edits key it.
            Slot look;
            bool animate = false;
            bool operator==(const SlotRow&) const = default;
        };
        bool hasBone = false;
        std::string boneName;
        std::vector<SlotRow> slotRows;
        bool operator==(const View&) const = default;
    };

    View currentView() const;
    void refresh();
    void rebuildList(const View& view);
    QWidget* makeSlotBlock(const View::SlotRow& row, QWidget* parent);
    void addSlot();

    Stores& stores_;
    FileRequests files_;
    PanelHeader* header_;
    PanelIconButton* addButton_;
    PanelMessage* message_;
    QScrollArea* list_;
    std::optional<View> shown_;

    Subscription editorSubscription_;
    Subscription skeletonSubscription_;
    Subscription slotsSubscription_;
    Subscription animationSubscription_;
};

}  // namespace rigwell
