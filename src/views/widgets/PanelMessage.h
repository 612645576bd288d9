#pragma once

#include <QLabel>
#include <QMargins>

namespace rigwell {

// The dim, wrapped text a panel shows in place of its contents ("Select a
// bone …"). The padding lives in the label's own style sheet: a QLabel is a
// frame, and every re-polish (showing it, a style change) resets contents
// margins set from code, so padding set that way is lost at start-up.
class PanelMessage : public QLabel {
    Q_OBJECT
public:
    explicit PanelMessage(const QMargins& padding, QWidget* parent = nullptr);

    void setPadding(const QMargins& padding);
    QMargins padding() const { return padding_; }

private:
    QMargins padding_;
};

}  // namespace rigwell
