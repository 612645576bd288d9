#pragma once

#include <QAbstractButton>
#include <QColor>

class QGraphicsDropShadowEffect;

namespace rigwell {

class HoverFade;

// The canvas-drag switch of the attachment section. It shows the editor's
// flag ("Canvas Drag" off, "Drag On" on); every change of its look (on, off,
// under the pointer) moves over the theme's transition.
class AttachmentSectionSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AttachmentSectionSwitch(QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return on_; }

    struct Look {
        QColor background;
        QColor border;
        QColor text;
        QColor ring;   // inner 1 px ring
        QColor glow;   // outer glow, or the faint shadow when off
        qreal glowBlur = 0;
        qreal glowOffsetY = 0;
    };
    Look shownLook() const { return shown_; }
    Look targetLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startTransition();
    void applyLook(const Look& look);

    bool on_ = false;
    bool hovered_ = false;
    Look from_;
    Look shown_;
    HoverFade* fade_;
    QGraphicsDropShadowEffect* glow_;
};

}  // namespace rigwell
