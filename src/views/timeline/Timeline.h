#pragma once

#include <QWidget>

class QScrollArea;
class QScrollBar;

namespace rigwell {

struct Stores;
class AudioControls;
class AudioSync;
class HostServices;
class PreviewAudio;
class TimelineControls;
class TimelineStrip;
class TimelineButton;

// The timeline strip of the editor: the controls bar over the keyframe strip
// (its rows scroll vertically, its frames sideways with the scroll bar under
// it, next to the fit-to-duration button), and the preview audio: its controls, its row in
// the strip and its player kept in step.
class Timeline : public QWidget {
    Q_OBJECT
public:
    Timeline(Stores& stores, HostServices& host, QWidget* parent = nullptr);
    ~Timeline() override;

    TimelineControls* controls() const { return controls_; }
    TimelineStrip* strip() const { return strip_; }
    QScrollArea* stripArea() const { return stripArea_; }
    // Scrolls the frames sideways; its units are pixels of the frames.
    QScrollBar* frameScrollBar() const { return frameScroll_; }
    TimelineButton* fitButton() const { return fit_; }
    AudioControls* audioControls() const { return audioControls_; }
    PreviewAudio* previewAudio() const { return previewAudio_; }
    AudioSync* audioSync() const { return audioSync_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void syncFrameScrollBar();

    TimelineControls* controls_ = nullptr;
    QScrollArea* stripArea_ = nullptr;
    TimelineStrip* strip_ = nullptr;
    QScrollBar* frameScroll_ = nullptr;
    TimelineButton* fit_ = nullptr;
    PreviewAudio* previewAudio_ = nullptr;
    AudioSync* audioSync_ = nullptr;
    AudioControls* audioControls_ = nullptr;
};

}  // namespace rigwell
