#pragma once

#include <QAbstractButton>
#include <QColor>

#include "views/widgets/LineIcon.h"

namespace rigwell {

class HoverFade;

enum class TimelineIcon { Play, Pause, Stop, PreviousKey, NextKey, MusicNote, Cross, FitWidth };

// The timeline's small outlined icon button. Under the pointer its fill and
// border move to the accent over the theme's hover transition.
class TimelineButton : public QAbstractButton {
    Q_OBJECT
public:
    TimelineButton(TimelineIcon icon, const QString& accessibleName, QWidget* parent = nullptr);

    void setIcon(TimelineIcon icon);
    TimelineIcon icon() const { return icon_; }

    // How far the look has moved towards the hovered one (0..1).
    qreal hoverProgress() const;
    QColor shownBackground() const;
    QColor shownBorder() const;
    // The fill and border under the pointer; the accent unless set.
    void setHoverColour(const QColor& colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);

    TimelineIcon icon_;
    LineIcon drawing_;
    HoverFade* fade_;
    QColor hoverColour_;
};

}  // namespace rigwell
