#pragma once

#include <QSplitter>

namespace rigwell {

// The editing row over the timeline, with a handle between them that the
// user drags to give the timeline more or less height. The timeline keeps
// its height when the window is resized (the editing row gives way), and the
// height the user left it at is kept in the user's settings for the next run.
class TimelineSplitter : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kMinTimelineHeight = 110;
    static constexpr int kMinEditingHeight = 160;
    static constexpr int kHandleHeight = 5;

    TimelineSplitter(QWidget* editing, QWidget* timeline, QWidget* parent = nullptr);

    // The timeline's height now, and the one kept in the settings (the
    // default height when none is).
    int timelineHeight() const;
    static int keptTimelineHeight();
    // Gives the timeline this height, as far as the splitter's own height
    // allows, and keeps it.
    void setTimelineHeight(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyHeight(int height);

    bool placed_ = false;
};

}  // namespace rigwell
