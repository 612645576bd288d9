/*
 * Builds the floating two-entry menu and the drop shadow that goes with it. The shadow is a
 * sibling widget under the same window, because a child of the menu would be clipped to the menu's
 * rectangle. The menu starts hidden; openAt sizes it, keeps it inside the window, wraps the shadow
 * around the result and raises both. Clicks on the entries leave as the menu's own signals, and
 * nothing in this code closes the menu in response to them.
 */
#include "views/panels/BonesPanelMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "views/widgets/PanelText.h"
#include "views/widgets/PanelTextButton.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

constexpr int kMinWidth = 128;
// Must exceed the farthest reach of a layer, or the shadow is cut off. The first layer grows by at
// most -3 + 15 / 2 = 4.5 px and is shifted down by 10, so it reaches 14.5 px below the menu.
constexpr int kShadowMargin = 24;

struct ShadowLayer {
    int offsetY;
    int blur;
    int spread;
};
// Two soft layers, both black at 10 %.
constexpr ShadowLayer kLayers[] = {{10, 15, -3}, {4, 6, -4}};

// Paints the menu's drop shadow around the rectangle it is given; it never
// takes the pointer, so clicks beside the menu reach the rows below.
class MenuShadow : public QWidget {
public:
    explicit MenuShadow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    // Takes the menu's rectangle in the coordinates of the shared parent. The size is kept because
    // painting happens in the shadow's own coordinates, where the menu starts at (kShadowMargin,
    // kShadowMargin).
    void cover(const QRect& menuRect) {
        menuSize_ = menuRect.size();
        setGeometry(menuRect.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF menu(kShadowMargin, kShadowMargin, menuSize_.width(), menuSize_.height());
        for (const ShadowLayer& layer : kLayers) {
            // A blur approximated by nested rounded rectangles whose
            // alphas add up to the layer's 10 % in the middle.
            const int steps = std::max(1, layer.blur);
            // Alpha is a whole number, so the sum is approximate: 25.5 / 15 gives 1.7, rounded to
            // 2, and 25.5 / 6 gives 4.25, rounded to 4. The floor of 1 keeps a long blur from
            // rounding to nothing.
            const QColor step(0, 0, 0, std::max(1, qRound(255 * 0.10 / steps)));
            for (int i = 0; i < steps; ++i) {
                // Shrinks by 1 px per step: for the first layer from 4.5 down to -9.5, so the
                // middle is covered by all 15 rectangles and the rim by one.
                const qreal grow = layer.spread + layer.blur / 2.0 - i;
                const QRectF r = menu.translated(0, layer.offsetY).adjusted(-grow, -grow, grow, grow);
                if (r.width() <= 0 || r.height() <= 0) continue;
                const qreal radius = std::max<qreal>(0, theme::kRadiusMenu + grow);
                painter.setBrush(step);
                painter.drawRoundedRect(r, radius, radius);
            }
        }
    }

private:
    QSize menuSize_;
};

PanelTextButton* entry(const QString& label, const PanelButtonLook& rest, const PanelButtonLook& hover,
                       QWidget* parent) {
    auto* button = new PanelTextButton(label, panelFont(theme::kFontLabel), QMargins(16, 6, 16, 6), 0, parent);
    button->setLooks(rest, hover);
    return button;
}

}  // namespace

BonesPanelMenu::BonesPanelMenu(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("bonesContextMenu"));
    shadow_ = new MenuShadow(window);

    const QColor none(0, 0, 0, 0);
    duplicate_ = entry(QStringLiteral("Duplicate"), {none, theme::text}, {theme::accent, theme::white}, this);
    remove_ = entry(QStringLiteral("Remove"), {none, theme::red400}, {theme::red500, theme::white}, this);
    connect(duplicate_, &PanelTextButton::clicked, this, &BonesPanelMenu::duplicateChosen);
    connect(remove_, &PanelTextButton::clicked, this, &BonesPanelMenu::removeChosen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 4 + 1, 1, 4 + 1);  // 1 px border, 4 px inner spacing
    layout->setSpacing(0);
    layout->addWidget(duplicate_);
    layout->addWidget(remove_);
    setMinimumWidth(kMinWidth);
    hide();
}

// The window owns the shadow too, so it would outlive the menu if it were not deleted here. If the
// window deleted it first, the QPointer is null and the delete does nothing.
BonesPanelMenu::~BonesPanelMenu() {
    delete shadow_;
}

void BonesPanelMenu::openAt(QPoint windowPos) {
    // Has to come before the clamping, which reads width() and height().
    resize(sizeHint().expandedTo(minimumSize()));
    QWidget* window = parentWidget();
    QPoint topLeft = windowPos;
    if (window) {
        // In a window 800 px wide, a menu 128 px wide opened at x = 750 moves to 672. The inner
        // max keeps the upper bound from falling below 0, which std::clamp does not allow; a
        // window narrower than the menu puts it at 0.
        topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, window->width() - width())));
        topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, window->height() - height())));
    }
    move(topLeft);
    static_cast<MenuShadow*>(shadow_.data())->cover(geometry());
    shadow_->show();
    // The shadow is raised before the menu, so the menu ends up on top of it.
    shadow_->raise();
    show();
    raise();
}

void BonesPanelMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::border, 1));
    painter.setBrush(theme::panel2);
    // The half-pixel inset centres the 1 px pen on whole pixels, which keeps the straight edges
    // sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::kRadiusMenu, theme::kRadiusMenu);
}

void BonesPanelMenu::mousePressEvent(QMouseEvent* event) {
    // A click inside the menu but on no entry leaves it open.
    event->accept();
}

}  // namespace rigwell
