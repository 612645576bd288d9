#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "model/Slot.h"
#include "model/SlotEditing.h"
#include "model/Store.h"

class QLabel;

namespace rigwell {

struct Stores;
class AttachmentSectionSwitch;
class MeshAttachmentInfo;
class PanelHeader;
class PanelNumberField;

// Edits the offset, rotation and scale of the selected bone's active
// attachment (that of the first of its slots with one), and holds the switch
// that lets the viewport drag it. Lives in the properties panel.
class AttachmentSection : public QWidget {
    Q_OBJECT
public:
    enum class Shown {
        Nothing,       // no bone selected, or the active record does not exist
        NoAttachment,  // "No active attachment for this bone"
        Editor,        // the header with the switch and the five fields
        Mesh,          // the header and what a mesh has (MeshAttachmentInfo)
    };

    explicit AttachmentSection(Stores& stores, QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    // The header text of the state shown ("Attachment" or "Attachment: <name>").
    QString title() const;
    AttachmentSectionSwitch* dragSwitch() const { return switch_; }
    PanelNumberField* field(AttachmentField field) const;
    MeshAttachmentInfo* meshInfo() const { return meshInfo_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Target {
        SlotId slotId = 0;
        std::string name;
        bool operator==(const Target&) const = default;
    };

    void refresh();
    void edit(AttachmentField field, std::optional<double> typed);

    Stores& stores_;
    Shown shown_ = Shown::Nothing;
    bool visibilityApplied_ = false;
    std::optional<Target> target_;

    QWidget* noAttachment_;
    PanelHeader* noAttachmentHeader_;
    QWidget* editor_;
    PanelHeader* editorHeader_;
    AttachmentSectionSwitch* switch_;
    std::array<PanelNumberField*, 5> fields_{};
    QWidget* offsetRows_;
    MeshAttachmentInfo* meshInfo_;

    Subscription editorSubscription_;
    Subscription skeletonSubscription_;
    Subscription slotsSubscription_;
    Subscription meshSessionSubscription_;
};

}  // namespace rigwell
