#pragma once

#include <QWidget>

#include "model/Store.h"

class QLabel;
class QHBoxLayout;

namespace rigwell {

struct Stores;
class AnimationSelector;
class TimelineButton;
class TimelineNumberField;

// The bar above the strip: play/pause, stop, previous and next keyframe, the
// current frame and duration, a place for the preview-audio controls, and the
// frame-rate and duration fields.
class TimelineControls : public QWidget {
    Q_OBJECT
public:
    explicit TimelineControls(Stores& stores, QWidget* parent = nullptr);

    AnimationSelector* animationSelector() const { return animations_; }
    TimelineButton* playPauseButton() const { return playPause_; }
    TimelineButton* stopButton() const { return stop_; }
    TimelineButton* previousKeyButton() const { return previousKey_; }
    TimelineButton* nextKeyButton() const { return nextKey_; }
    QLabel* frameLabel() const { return frameLabel_; }
    QLabel* durationLabel() const { return durationLabel_; }
    TimelineNumberField* fpsField() const { return fpsField_; }
    TimelineNumberField* durationField() const { return durationField_; }
    // The preview-audio controls are laid out in here, after the divider.
    QHBoxLayout* audioControlsSlot() const { return audioSlot_; }

signals:
    // Stop was pressed: playback is off and the frame is back at 0.
    void stopped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Stores& stores_;
    AnimationSelector* animations_ = nullptr;
    TimelineButton* playPause_ = nullptr;
    TimelineButton* stop_ = nullptr;
    TimelineButton* previousKey_ = nullptr;
    TimelineButton* nextKey_ = nullptr;
    QLabel* frameLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QHBoxLayout* audioSlot_ = nullptr;
    TimelineNumberField* fpsField_ = nullptr;
    TimelineNumberField* durationField_ = nullptr;
    Subscription animationSubscription_;
};

}  // namespace rigwell
