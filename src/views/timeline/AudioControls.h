#pragma once

#include <QWidget>
#include <functional>

#include "model/Store.h"

class QLabel;
class QSlider;

namespace rigwell {

struct Stores;
class PreviewAudio;
class TimelineButton;
class TimelineNumberField;

// The preview-audio part of the timeline's controls bar: import, remove, the
// clip's name, its start frame and decoded length (only with a clip), and
// the volume. Each change is an edit of the model's.
class AudioControls : public QWidget {
    Q_OBJECT
public:
    // `importAudio` runs the editor's import flow.
    AudioControls(Stores& stores, PreviewAudio& audio, std::function<void()> importAudio, QWidget* parent = nullptr);

    TimelineButton* importButton() const { return import_; }
    TimelineButton* removeButton() const { return remove_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* startLabel() const { return startLabel_; }
    TimelineNumberField* startField() const { return start_; }
    QLabel* lengthLabel() const { return length_; }
    QSlider* volumeSlider() const { return volume_; }

    // The slider's steps are twentieths: 0.05 each.
    static constexpr int kVolumeSteps = 20;

private:
    void refresh();

    Stores& stores_;
    PreviewAudio& audio_;
    TimelineButton* import_ = nullptr;
    TimelineButton* remove_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* startLabel_ = nullptr;
    TimelineNumberField* start_ = nullptr;
    QLabel* length_ = nullptr;
    QSlider* volume_ = nullptr;
    Subscription animationSubscription_;
};

}  // namespace rigwell
