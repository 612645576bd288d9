#pragma once

#include <QWidget>
#include <functional>
#include <set>

#include "model/Bone.h"

#include "model/Store.h"

class QScrollArea;
class QScrollBar;
class QStackedWidget;
class QToolButton;

namespace rigwell {

struct Stores;
class AudioControls;
class PreviewAudio;
class TimelineControls;
class TimelineStrip;
class TimelineButton;
class GraphEditor;

// The timeline strip of the editor: the controls bar over either the
// keyframe strip (its rows scroll vertically, its frames sideways with the
// scroll bar under it, next to the fit-to-duration button) or the graph
// editor, chosen with the Keys and Graph switch in the corner left of their
// rulers; and the preview
// audio's controls and its row in the strip.
class Timeline : public QWidget {
    Q_OBJECT
public:
    // `importAudio` runs the editor's audio import flow.
    Timeline(Stores& stores, PreviewAudio& audio, std::function<void()> importAudio, QWidget* parent = nullptr);

    TimelineControls* controls() const { return controls_; }
    TimelineStrip* strip() const { return strip_; }
    QScrollArea* stripArea() const { return stripArea_; }
    // Scrolls the frames sideways; its units are pixels of the frames.
    QScrollBar* frameScrollBar() const { return frameScroll_; }
    TimelineButton* fitButton() const { return fit_; }
    AudioControls* audioControls() const { return audioControls_; }
    GraphEditor* graphEditor() const { return graph_; }
    QToolButton* keysViewButton() const { return keysButton_; }
    QToolButton* graphViewButton() const { return graphButton_; }
    QToolButton* frameAllButton() const;
    // Whether the graph editor is shown instead of the keys.
    bool showsGraph() const;
    void showGraph(bool graph);

    // The bone tree's collapsed bones: their children's rows are hidden.
    void setCollapsedBones(const std::set<BoneId>& collapsed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void syncFrameScrollBar();
    void showAudioLane();
    void placeViewSwitch();

    TimelineControls* controls_ = nullptr;
    QScrollArea* stripArea_ = nullptr;
    TimelineStrip* strip_ = nullptr;
    QScrollBar* frameScroll_ = nullptr;
    TimelineButton* fit_ = nullptr;
    Stores& stores_;
    PreviewAudio& audio_;
    Subscription animationSubscription_;
    AudioControls* audioControls_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    GraphEditor* graph_ = nullptr;
    QToolButton* keysButton_ = nullptr;
    QToolButton* graphButton_ = nullptr;
    QWidget* viewSwitch_ = nullptr;
    static constexpr int kSwitchHeight = 18;
};

}  // namespace rigwell
