#pragma once

#include <QObject>
#include <vector>

class QBoxLayout;
class QWidget;

namespace rigwell {

class AnimatedButton;

// Keeps the toolbar row legible at every window width. The row neither wraps
// nor scrolls, so when it does not fit, button groups drop their text labels
// from the right end leftwards (icons stay, tooltips carry the names) until
// it does; nothing is clipped and the mode switch keeps its minimum width.
// Labels come back as the window grows.
class ToolbarFit : public QObject {
    Q_OBJECT
public:
    using Group = std::vector<AnimatedButton*>;

    // `groups` from left to right; the last one loses its labels first.
    ToolbarFit(QWidget* toolbar, QBoxLayout* row, std::vector<Group> groups);

    // Re-decides which groups show their labels for the toolbar's width.
    void refit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* toolbar_;
    QBoxLayout* row_;
    std::vector<Group> groups_;
};

}  // namespace rigwell
