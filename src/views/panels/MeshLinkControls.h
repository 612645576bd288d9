#pragma once

#include <QWidget>

#include "model/MeshLinking.h"
#include "model/Store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace rigwell {

struct Stores;

// Links the selected bone's shown image to a mesh of its slot, of any skin,
// so that it draws over that mesh's triangles ("Link to Mesh"); for a linked
// mesh, which mesh it follows and whether it moves with that mesh's deform
// keys or with its own.
class MeshLinkControls : public QWidget {
    Q_OBJECT
public:
    explicit MeshLinkControls(Stores& stores, QWidget* parent = nullptr);

    QComboBox* parents() const { return parents_; }
    QCheckBox* shares() const { return shares_; }
    QPushButton* linkButton() const { return link_; }
    QString message() const;

private:
    struct Target {
        SlotId slot = 0;
        std::string name;
        AttachmentSkinId skin = 0;
        bool linked = false;
    };
    std::optional<Target> target() const;
    void refresh();

    Stores& stores_;
    std::vector<LinkableMesh> choices_;
    QComboBox* parents_;
    QCheckBox* shares_;
    QPushButton* link_;
    QLabel* message_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace rigwell
