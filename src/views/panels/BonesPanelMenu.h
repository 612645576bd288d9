#pragma once

#include <QPointer>
#include <QWidget>

namespace rigwell {

class PanelTextButton;

// The bone list's context menu: "Duplicate" and "Remove", floating above the
// whole window at the pointer. It is a child of the window rather than a
// pop-up, so it closes exactly when the bones panel says so.
class BonesPanelMenu : public QWidget {
    Q_OBJECT
public:
    explicit BonesPanelMenu(QWidget* window);
    ~BonesPanelMenu() override;

    // Places the top-left corner at the point (window coordinates), kept
    // inside the window, and shows the menu above everything else.
    void openAt(QPoint windowPos);

    PanelTextButton* duplicateEntry() const { return duplicate_; }
    PanelTextButton* removeEntry() const { return remove_; }

signals:
    void duplicateChosen();
    void removeChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    PanelTextButton* duplicate_;
    PanelTextButton* remove_;
    QPointer<QWidget> shadow_;  // drawn under the menu, transparent to the pointer
};

}  // namespace rigwell
