#pragma once

#include <QAbstractButton>
#include <QColor>

#include "views/widgets/LineIcon.h"

namespace rigwell {

class HoverFade;

// The panels' small line icons.
enum class PanelIcon { Plus, Upload, Trash };

// A square icon-only button: dim at rest; under the pointer the icon turns
// white on the given fill, fading over the theme's transition.
class PanelIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelIconButton(PanelIcon icon, const QString& tooltip, int padding, const QColor& hoverFill,
                    QWidget* parent = nullptr);

    PanelIcon icon() const { return kind_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PanelIcon kind_;
    LineIcon icon_;
    int padding_;
    QColor hoverFill_;
    HoverFade* fade_;
};

}  // namespace rigwell
