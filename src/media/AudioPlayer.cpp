/*
 * Plays a clip held in memory by letting a QAudioSink pull its samples from a SampleSource. Two
 * positions exist: the source's frame is how far the sink has read, while the heard position is
 * the frame where the run started plus the time on a clock. While nothing runs, frame_ alone is
 * the position. Starting, stopping and seeking therefore have to keep frame_, the clock, the
 * source and running_ in step, and state changes from the sink end a run at the clip's end or on
 * an error.
 */
#include "media/AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace rigwell {

// The samples as the sink pulls them, from a frame position on.
class SampleSource : public QIODevice {
public:
    explicit SampleSource(const AudioSamples& samples) : samples_(samples) { open(QIODevice::ReadOnly); }

    long long frame() const { return frame_; }
    void setFrame(long long frame) { frame_ = frame; }
    bool isSequential() const override { return true; }
    // Adds what QIODevice has already read into its own buffer, which left() no longer counts.
    qint64 bytesAvailable() const override { return left() * frameBytes() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // Only whole frames are handed out, so channels cannot slip: with stereo floats a frame is
        // 8 bytes, and a request for 1001 bytes gives 125 frames, or 1000 bytes. At the end this
        // returns 0, and the sink going idle is then taken by onStateChanged as the end of the
        // clip.
        const long long frames = std::min(left(), maxSize / frameBytes());
        if (frames <= 0) return 0;
        const std::size_t first = static_cast<std::size_t>(frame_) * static_cast<std::size_t>(samples_.channels);
        std::memcpy(data, samples_.interleaved.data() + first, static_cast<std::size_t>(frames * frameBytes()));
        frame_ += frames;
        return frames * frameBytes();
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    long long left() const { return static_cast<long long>(samples_.frameCount()) - frame_; }
    long long frameBytes() const { return static_cast<long long>(sizeof(float)) * samples_.channels; }

    const AudioSamples& samples_;
    long long frame_ = 0;
};

namespace {

std::string sinkError(QAudio::Error error) {
    switch (error) {
        case QAudio::NoError: return "no error";
        case QAudio::OpenError: return "the audio output cannot be opened";
        case QAudio::IOError: return "the audio output failed while playing";
        case QAudio::UnderrunError: return "the audio output ran out of data";
        case QAudio::FatalError: return "the audio output is not usable";
    }
    return "unknown audio output error";
}

}  // namespace

// The source keeps a reference into *samples_, so samples_ must be non-null and is declared before
// source_, to be built first and destroyed last.
AudioPlayer::AudioPlayer(std::shared_ptr<const AudioSamples> samples, QObject* parent)
    : QObject(parent), samples_(std::move(samples)), source_(std::make_unique<SampleSource>(*samples_)) {}

// The sink is a child object, deleted only after source_ is gone, so it has to stop pulling from
// the source here.
AudioPlayer::~AudioPlayer() { stopSink(); }

double AudioPlayer::length() const { return samples_->lengthSeconds(); }

long long AudioPlayer::heardFrame() const {
    if (!running_) return frame_;
    // The clip's clock runs from the start of the run. The sink's own count
    // of processed audio is no clock here: PulseAudio takes a stream's first
    // buffer and may then wait up to its sink latency (2 s on a null output)
    // before it asks for more, and that would read as a standstill.
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    // At 48000 Hz, a run started at frame 96000 is at 96000 + 24000 = 120000 after half a second.
    // The clock keeps running until the end of the clip is noticed, hence the limit to the frame
    // count.
    const long long played = static_cast<long long>(std::llround(seconds * samples_->sampleRate));
    return std::min(frame_ + played, static_cast<long long>(samples_->frameCount()));
}

double AudioPlayer::position() const {
    return samples_->sampleRate > 0 ? static_cast<double>(heardFrame()) / samples_->sampleRate : 0.0;
}

void AudioPlayer::setPosition(double seconds) {
    ++seeks_;
    const long long frames = static_cast<long long>(samples_->frameCount());
    // NaN and infinities go to the start. The clamp comes before the rounding so that a huge value
    // cannot overflow the integer: at 44100 Hz, 2.5 s gives frame 110250 and -1 s gives 0.
    const double target = std::isfinite(seconds) ? seconds * samples_->sampleRate : 0.0;
    const long long frame = std::clamp(static_cast<long long>(std::llround(std::clamp(target, 0.0, double(frames)))), 0LL, frames);
    // Remembered first, because stopSink() clears running_. A run is restarted rather than
    // shifted, since heardFrame() adds the clock to frame_ and both must start afresh together.
    const bool wasRunning = running_;
    if (wasRunning) stopSink();
    frame_ = frame;
    source_->setFrame(frame);
    if (wasRunning) {
        if (auto resumed = play(); !resumed) emit failed(resumed.error());
    }
}

void AudioPlayer::setVolume(double volume) {
    volume_ = std::clamp(std::isfinite(volume) ? volume : 1.0, 0.0, 1.0);
    if (sink_) sink_->setVolume(volume_);
}

Result<void> AudioPlayer::play() {
    if (running_) return Result<void>::success();
    if (samples_->frameCount() == 0 || frame_ >= static_cast<long long>(samples_->frameCount())) {
        return Result<void>::failure("nothing left to play");
    }
    if (!sink_) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return Result<void>::failure("no audio output device");
        QAudioFormat format;
        format.setSampleRate(samples_->sampleRate);
        format.setChannelCount(samples_->channels);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format)) {
            return Result<void>::failure("the audio output does not take " + std::to_string(samples_->channels) +
                                         " channels at " + std::to_string(samples_->sampleRate) + " Hz");
        }
        sink_ = new QAudioSink(device, format, this);
        sink_->setVolume(volume_);
        connect(sink_, &QAudioSink::stateChanged, this, &AudioPlayer::onStateChanged);
    }
    source_->setFrame(frame_);
    // Set before start(), so that a state change during it is not ignored by onStateChanged.
    running_ = true;
    clock_.start();
    sink_->start(source_.get());
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
        const std::string reason = sinkError(sink_->error());
        running_ = false;
        sink_->stop();
        return Result<void>::failure(reason);
    }
    return Result<void>::success();
}

void AudioPlayer::pause() {
    if (!running_) return;
    // Must be read before stopSink(): once running_ is false, heardFrame() returns the old
    // starting frame.
    frame_ = heardFrame();
    stopSink();
    source_->setFrame(frame_);
}

void AudioPlayer::stopSink() {
    // Cleared before stop(), so that the state change stop() causes finds no run and is ignored.
    running_ = false;
    if (sink_) sink_->stop();
}

void AudioPlayer::onStateChanged() {
    if (!running_ || !sink_) return;
    const QAudio::State state = sink_->state();
    // Idle alone is not the end, as a sink also idles when it runs short of data; the source must
    // have handed out its last frame too.
    if (state == QAudio::IdleState && source_->frame() >= static_cast<long long>(samples_->frameCount())) {
        // The clip has played to its end.
        frame_ = static_cast<long long>(samples_->frameCount());
        stopSink();
    } else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        frame_ = heardFrame();
        const std::string reason = sinkError(sink_->error());
        stopSink();
        source_->setFrame(frame_);
        // Emitted last, when the player is already paused at the frame that was heard.
        emit failed(reason);
    }
}

}  // namespace rigwell
