#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "model/Store.h"

class QLabel;
class QTimer;

namespace rigwell {

struct Stores;
class HostServices;
class AnimatedButton;

// The accent strip at the bottom: the program's name, the current project
// with a button that opens its file in the desktop's program, and the fixed
// hints for the main controls.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    StatusBar(Stores& stores, HostServices& host, QWidget* parent = nullptr);

    // The items' texts as shown, left to right, separators and hidden items
    // left out ("Project: walk.json", "Open File", "K keyframe", ...).
    QStringList visibleTexts() const;

    AnimatedButton* openFileButton() const { return openFile_; }

    // Shows `text` (what an export wrote) beside the project for a while.
    void showMessage(const std::string& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    // Drops whole hints, with their separators, from the right end until the
    // row fits: a hint is shown complete or not at all.
    void fitHints();

    struct Hint {
        QWidget* separator;
        QWidget* item;
    };

    Stores& stores_;
    HostServices& host_;
    QLabel* project_ = nullptr;
    QLabel* openFileSeparator_ = nullptr;
    AnimatedButton* openFile_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* messageSeparator_ = nullptr;
    QTimer* messageTimer_ = nullptr;
    std::vector<QWidget*> items_;
    std::vector<Hint> hints_;
    Subscription editorSubscription_;
};

}  // namespace rigwell
