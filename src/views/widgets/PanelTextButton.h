#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

namespace rigwell {

class HoverFade;

struct PanelButtonLook {
    QColor background;  // transparent for none
    QColor text;
};

// A full-width, left-aligned text button with a rest look and an
// under-the-pointer look, fading between them over the theme's transition.
class PanelTextButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelTextButton(const QString& text, const QFont& font, QMargins padding, int radius, QWidget* parent = nullptr);

    void setLooks(const PanelButtonLook& rest, const PanelButtonLook& hover);
    PanelButtonLook restLook() const { return rest_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins padding_;
    int radius_;
    PanelButtonLook rest_;
    PanelButtonLook hover_;
    HoverFade* fade_;
};

}  // namespace rigwell
