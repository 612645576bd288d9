#pragma once

#include <QWidget>

#include "model/IkConstraint.h"
#include "model/Store.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace rigwell {

struct Stores;
class PanelHeader;
class PanelIconButton;

// The IK constraints in the order they act: made from the selection (the
// bone or parent and child to bend, then the target), renamed, deleted and
// moved up and down the order; the chosen one's mix, softness, bend,
// compress, stretch and uniform set here (keyed in animate mode).
class IkPanel : public QWidget {
    Q_OBJECT
public:
    explicit IkPanel(Stores& stores, QWidget* parent = nullptr);

    PanelHeader* header() const { return header_; }
    PanelIconButton* addButton() const { return addButton_; }
    QListWidget* list() const { return list_; }
    QLineEdit* nameField() const { return name_; }
    QDoubleSpinBox* mixField() const { return mix_; }
    QDoubleSpinBox* softnessField() const { return softness_; }
    QComboBox* bendField() const { return bend_; }
    QCheckBox* compressField() const { return compress_; }
    QCheckBox* stretchField() const { return stretch_; }
    QCheckBox* uniformField() const { return uniform_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* deleteButton() const { return delete_; }
    // The last refusal (of a new constraint or a name), or empty.
    QString message() const;

    // The constraint the fields show, if any.
    std::optional<IkId> chosen() const { return chosen_; }
    void choose(std::optional<IkId> id);

private:
    void refresh();
    void create();
    void rename();
    void move(int by);
    void setValues(bool fromField);

    Stores& stores_;
    PanelHeader* header_;
    PanelIconButton* addButton_;
    QLabel* message_;
    QListWidget* list_;
    QWidget* fields_;
    QLineEdit* name_;
    QDoubleSpinBox* mix_;
    QDoubleSpinBox* softness_;
    QComboBox* bend_;
    QCheckBox* compress_;
    QCheckBox* stretch_;
    QCheckBox* uniform_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* delete_;
    std::optional<IkId> chosen_;
    bool refreshing_ = false;

    Subscription skeletonSubscription_;
    Subscription animationSubscription_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
