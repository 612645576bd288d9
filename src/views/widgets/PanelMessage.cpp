/*
 * Styles a label through its own style sheet, which is rebuilt whenever the padding changes.
 */
#include "views/widgets/PanelMessage.h"

#include "views/widgets/PanelText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

PanelMessage::PanelMessage(const QMargins& padding, QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setFont(panelFont(theme::kFontSmall));
    padding_ = QMargins(-1, -1, -1, -1);  // so that the first call applies
    // The sheet also carries the text colour, so it has to be set even when the padding is zero.
    setPadding(padding);
}

void PanelMessage::setPadding(const QMargins& padding) {
    if (padding == padding_) return;
    padding_ = padding;
    // CSS order is top, right, bottom, left, while QMargins starts at left: QMargins(1, 2, 3, 4)
    // becomes 2px 3px 4px 1px.
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; padding: %2px %3px %4px %5px; }")
                      .arg(theme::textDim.name())
                      .arg(padding.top())
                      .arg(padding.right())
                      .arg(padding.bottom())
                      .arg(padding.left()));
}

}  // namespace rigwell
