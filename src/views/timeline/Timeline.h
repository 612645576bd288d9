#pragma once

#include <QWidget>

class QScrollArea;

namespace rigwell {

struct Stores;
class TimelineControls;
class TimelineStrip;

// The timeline strip of the editor: the controls bar over the vertically
// scrolling keyframe strip.
class Timeline : public QWidget {
    Q_OBJECT
public:
    explicit Timeline(Stores& stores, QWidget* parent = nullptr);

    TimelineControls* controls() const { return controls_; }
    TimelineStrip* strip() const { return strip_; }
    QScrollArea* stripArea() const { return stripArea_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineControls* controls_ = nullptr;
    QScrollArea* stripArea_ = nullptr;
    TimelineStrip* strip_ = nullptr;
};

}  // namespace rigwell
