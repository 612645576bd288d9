#include "views/toolbar/ToolbarFit.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

#include "views/widgets/AnimatedButton.h"

namespace rigwell {

namespace {

// Width a group gives back by showing its icons alone.
int labelWidth(const ToolbarFit::Group& group) {
    int width = 0;
    for (const AnimatedButton* button : group) {
        if (!button->isHidden()) width += button->labelledSizeHint().width() - button->iconOnlySizeHint().width();
    }
    return width;
}

}  // namespace

ToolbarFit::ToolbarFit(QWidget* toolbar, QBoxLayout* row, std::vector<Group> groups)
    : QObject(toolbar), toolbar_(toolbar), row_(row), groups_(std::move(groups)) {
    toolbar_->installEventFilter(this);
}

bool ToolbarFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolbar_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) refit();
    return QObject::eventFilter(watched, event);
}

void ToolbarFit::refit() {
    // The row's width with every label shown: what it needs now plus the
    // labels that are dropped at the moment.
    int needed = row_->sizeHint().width();
    for (const Group& group : groups_) {
        for (const AnimatedButton* button : group) {
            if (!button->isHidden() && !button->isLabelShown()) {
                needed += button->labelledSizeHint().width() - button->sizeHint().width();
            }
        }
    }
    std::size_t labelled = groups_.size();
    while (labelled > 0 && needed > toolbar_->width()) needed -= labelWidth(groups_[--labelled]);
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        for (AnimatedButton* button : groups_[i]) button->setLabelShown(i < labelled);
    }
}

}  // namespace rigwell
