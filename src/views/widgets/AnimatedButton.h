#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include "views/widgets/LineIcon.h"

namespace rigwell {

class HoverFade;

// The colours of one look of a button. Transparent means "not drawn".
struct ButtonLook {
    QColor background;
    QColor border;
    QColor text;  // label and icon
    QColor ring;  // inner 1 px ring

    bool operator==(const ButtonLook&) const = default;
};

// The few kinds of button the editor draws; their looks are defined once.
enum class ButtonKind {
    Plain,   // toolbar command: icon and label, highlighted under the pointer
    Tool,    // as Plain, and filled with the accent while it is the current one
    Mode,    // the setup/animate switch's halves
    Link,    // a text-only button on the accent-coloured status bar
};

// A button that paints itself and moves every change of look (pointer over,
// current, disabled) over the theme's hover transition instead of jumping.
class AnimatedButton : public QAbstractButton {
    Q_OBJECT
public:
    AnimatedButton(ButtonKind kind, const QString& label, const QString& iconName = {}, QWidget* parent = nullptr);

    ButtonKind kind() const { return kind_; }

    // The highlighted state of tool and mode buttons (the current tool or mode).
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }

    // Without its label the button shows the icon alone; the label stays the
    // button's text (and accessible name), and the tooltip names it.
    void setLabelShown(bool shown);
    bool isLabelShown() const { return labelShown_; }
    // The sizes with and without the label, whichever is shown now.
    QSize labelledSizeHint() const;
    QSize iconOnlySizeHint() const;

    // Normally a disabled button ignores the pointer; this one keeps its
    // under-the-pointer look while disabled.
    void setHoverWhenDisabled(bool flag);

    // The look being drawn now and the one it is moving to.
    ButtonLook shownLook() const { return shown_; }
    ButtonLook targetLook() const;
    qreal shownOpacity() const { return shownOpacity_; }
    qreal targetOpacity() const;
    bool isHovered() const { return hovered_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);
    void startTransition();
    QSize sizeFor(const QString& label) const;
    QString shownLabel() const { return labelShown_ ? text() : QString(); }

    ButtonKind kind_;
    QFont font_;  // own font: the application style sheet must not change the look
    LineIcon icon_;
    bool current_ = false;
    bool hovered_ = false;
    bool hoverWhenDisabled_ = false;
    bool labelShown_ = true;

    ButtonLook from_;
    ButtonLook shown_;
    qreal fromOpacity_ = 1;
    qreal shownOpacity_ = 1;
    HoverFade* fade_;
};

}  // namespace rigwell
