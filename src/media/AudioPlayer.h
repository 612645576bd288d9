#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <memory>
#include <string>

#include "base/Result.h"
#include "media/AudioDecoder.h"

class QAudioSink;

namespace rigwell {

class SampleSource;

// Plays decoded samples on the default audio output through QAudioSink. The
// whole clip is in memory, so the position is set to the sample; while
// playing it runs on with a steady clock from where the run started. A new
// player is paused at 0 s.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayer(std::shared_ptr<const AudioSamples> samples, QObject* parent = nullptr);
    ~AudioPlayer() override;

    double length() const;
    // The position being heard, in seconds (0..length).
    double position() const;
    // Moves to a position, limited to 0..length; playing goes on from there.
    void setPosition(double seconds);
    // How often the position was set: each is an audible jump while playing.
    int seekCount() const { return seeks_; }

    void setVolume(double volume);  // 0..1
    double volume() const { return volume_; }

    // Starts from the position. Fails when there is no output device or the
    // device refuses the stream; the player then stays paused.
    Result<void> play();
    void pause();
    // True until play() succeeds, and again after pause() or the clip's end.
    bool isPaused() const { return !running_; }

signals:
    // Playing stopped by itself for a reason other than the clip's end.
    void failed(const std::string& reason);

private:
    void onStateChanged();
    long long heardFrame() const;
    void stopSink();

    std::shared_ptr<const AudioSamples> samples_;
    std::unique_ptr<SampleSource> source_;
    QAudioSink* sink_ = nullptr;
    double volume_ = 1.0;
    long long frame_ = 0;  // the position while not running; where a run started
    bool running_ = false;
    QElapsedTimer clock_;  // since the run started
    int seeks_ = 0;
};

}  // namespace rigwell
