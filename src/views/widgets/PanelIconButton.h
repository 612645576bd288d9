#pragma once

#include <QAbstractButton>
#include <QColor>

namespace rigwell {

class PanelHoverFade;

// The panels' small line icons, drawn on a 24-unit grid with 2-unit round strokes.
enum class PanelIcon { Plus, Upload, Trash };

// A square icon-only button: dim at rest; under the pointer the icon turns
// white on the given fill, fading over the theme's transition.
class PanelIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelIconButton(PanelIcon icon, const QString& tooltip, int padding, const QColor& hoverFill,
                    QWidget* parent = nullptr);

    PanelIcon icon() const { return icon_; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PanelIcon icon_;
    int padding_;
    QColor hoverFill_;
    PanelHoverFade* fade_;
};

}  // namespace rigwell
