#pragma once

#include <QObject>

#include "model/EditorState.h"
#include "model/Store.h"

namespace rigwell {

struct Stores;
class PreviewAudio;

// Keeps the preview audio in step with the current frame. While stopped, the
// player follows the frame when it is more than 0.05 s off; while playing in
// animate mode, the audio plays from the frame's position and is moved only
// when it drifts more than 0.15 s, so playback does not seek every frame.
// Outside the clip (before its start frame, after its end) it is silent.
class AudioSync : public QObject {
    Q_OBJECT
public:
    AudioSync(Stores& stores, PreviewAudio& audio, QObject* parent = nullptr);

    // Back to the clip's start (the timeline's Stop).
    void rewind();
    // Whether this object set the player going.
    bool started() const { return started_; }

    static constexpr double kStoppedTolerance = 0.05;
    static constexpr double kPlayingTolerance = 0.15;

private:
    struct Inputs {
        int frame = 0;
        int fps = 0;
        bool playing = false;
        int offset = 0;
        EditorMode mode = EditorMode::Setup;
        double length = 0;
        const void* player = nullptr;

        bool operator==(const Inputs&) const = default;
    };

    Inputs read() const;
    void onChange();
    // The audio position of the current frame, in seconds.
    double clipTime(const Inputs& in) const;
    void followWhileStopped(const Inputs& in);
    void followPlayback(const Inputs& in);

    Stores& stores_;
    PreviewAudio& audio_;
    Inputs last_;
    bool started_ = false;
    bool startFailed_ = false;
    Subscription animationSubscription_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
