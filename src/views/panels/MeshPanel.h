#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "model/Slot.h"
#include "model/Store.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace rigwell {

struct Stores;
class PanelHeader;

// The mesh of the selected bone's shown attachment: turn a region into a
// mesh, trace its hull from the image, edit it in the viewport (vertices or
// weights), weigh it to the selected bones, type the selected vertices'
// weight for the selected bone, and set the brush and the deform falloff.
class MeshPanel : public QWidget {
    Q_OBJECT
public:
    MeshPanel(Stores& stores, QWidget* parent = nullptr);

    // The last edit's error, shown under the buttons; empty after a success.
    QString message() const;

private:
    struct Shown {
        SlotId slot = 0;
        std::string name;
        bool mesh = false;
        bool linked = false;
    };
    std::optional<Shown> shown() const;
    void refresh();
    void report(const std::optional<std::string>& error);

    Stores& stores_;
    PanelHeader* header_ = nullptr;
    QLabel* what_ = nullptr;
    QPushButton* convert_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* trace_ = nullptr;
    QSpinBox* traceCount_ = nullptr;
    QSpinBox* tracePadding_ = nullptr;
    QComboBox* mode_ = nullptr;
    QPushButton* autoWeights_ = nullptr;
    QDoubleSpinBox* weight_ = nullptr;
    QPushButton* setWeight_ = nullptr;
    QComboBox* brush_ = nullptr;
    QSpinBox* radius_ = nullptr;
    QDoubleSpinBox* strength_ = nullptr;
    QSpinBox* falloff_ = nullptr;
    QLabel* message_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

}  // namespace rigwell
