#pragma once

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "model/Store.h"

namespace rigwell {

struct Stores;

// The small read-only box in the viewport's lower left corner: tool, mode,
// bone count, frame and the attachment-drag switch. Takes no pointer input.
class ViewportInfoBox : public QWidget {
    Q_OBJECT
public:
    explicit ViewportInfoBox(Stores& stores, QWidget* parent = nullptr);

    // Label and value of each line, as shown.
    const std::vector<std::pair<QString, QString>>& lines() const { return lines_; }

    QSize sizeHint() const override;

    // Sizes the box to its text and puts it 12 px from the parent's lower-left corner.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Stores& stores_;
    std::vector<std::pair<QString, QString>> lines_;
    Subscription editorSubscription_;
    Subscription skeletonSubscription_;
    Subscription animationSubscription_;
};

}  // namespace rigwell
