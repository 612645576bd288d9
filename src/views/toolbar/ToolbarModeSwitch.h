#pragma once

#include <QWidget>

namespace rigwell {

class AnimatedButton;

// The framed pair of SETUP / ANIMATE buttons at the toolbar's right end.
class ToolbarModeSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarModeSwitch(QWidget* parent = nullptr);

    AnimatedButton* setupButton() const { return setup_; }
    AnimatedButton* animateButton() const { return animate_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimatedButton* setup_;
    AnimatedButton* animate_;
};

}  // namespace rigwell
