/*
 * Builds the controls for one slot's tint, dark colour and blend mode and passes edits on to the
 * slot editing functions. The row works from shown_, a copy of the slot taken when it is built,
 * and subscribes to nothing, so new values appear when its owner builds a new row. Both colour
 * buttons go through pickColor(), whose dialog reports back later, while the hex text goes through
 * applyText(). The helpers at the top convert between Rgba's 0 to 1 channels and QColor and draw
 * the button icons.
 */
#include "views/panels/SlotLookRow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/SlotLookEditing.h"
#include "model/Stores.h"
#include "views/widgets/PanelText.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// Channels outside 0 to 1 are clamped first, so 1.2 becomes 1 and -0.1 becomes 0.
QColor toQColor(const Rgba& c) {
    const auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

// Channels are read back in 8 bits, so 128 becomes 128/255, about 0.502. Without alpha the result
// is fully opaque.
Rgba fromQColor(const QColor& c, bool withAlpha) {
    return {c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, withAlpha ? c.alpha() / 255.0 : 1.0};
}

// A small swatch of the colour, over a checkerboard where it is see-through.
QIcon swatch(const Rgba& color) {
    QPixmap pixmap(28, 14);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // Squares of 7 pixels make four columns and two rows; the one at (7, 0) gives 1 and is grey,
    // the one at (7, 7) gives 2 and stays white.
    for (int x = 0; x < 28; x += 7)
        for (int y = 0; y < 14; y += 7)
            if (((x + y) / 7) % 2) p.fillRect(x, y, 7, 7, QColor(0xcc, 0xcc, 0xcc));
    p.fillRect(pixmap.rect(), toQColor(color));
    p.setPen(theme::border);
    // A one-pixel outline extends one pixel past the rectangle's width and height, so both are cut
    // by one to keep the right and bottom edges inside the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

QToolButton* swatchButton(const Rgba& color, const QString& tip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(swatch(color));
    button->setIconSize(QSize(28, 14));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

SlotLookRow::SlotLookRow(Stores& stores, SlotId slot, const Slot& shown, bool animate, QWidget* dialogParent,
                         QWidget* parent)
    : QWidget(parent), stores_(stores), slot_(slot), shown_(shown), dialogParent_(dialogParent) {
    setObjectName(QStringLiteral("slotLookRow"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(16, 2, 12, 6);
    rows->setSpacing(4);

    auto* colorLine = new QHBoxLayout();
    colorLine->setSpacing(6);
    colorLine->addWidget(new PanelText(tr("Colour"), panelFont(theme::kFontSmall), theme::textDim, this));
    colorButton_ =
        swatchButton(shown.tint, tr("Choose the slot's colour and alpha"), QStringLiteral("slotColorButton"), this);
    colorLine->addWidget(colorButton_);
    colorText_ = new QLineEdit(QString::fromStdString(hexColor(shown.tint)), this);
    colorText_->setObjectName(QStringLiteral("slotColorText"));
    colorText_->setToolTip(tr("The slot's colour and alpha as rrggbbaa"));
    // Read when the edit ends; a text that is no colour is put back.
    colorText_->setMaxLength(9);
    colorText_->setMaximumWidth(90);
    colorLine->addWidget(colorText_);
    colorLine->addStretch(1);
    rows->addLayout(colorLine);

    auto* darkLine = new QHBoxLayout();
    darkLine->setSpacing(6);
    darkSwitch_ = new QCheckBox(tr("Dark"), this);
    darkSwitch_->setObjectName(QStringLiteral("slotDarkSwitch"));
    darkSwitch_->setToolTip(tr("Two-colour tint: add a dark colour where the image is dark"));
    // Set before toggled is connected below, so showing the current state does not count as an
    // edit.
    darkSwitch_->setChecked(shown.dark.has_value());
    // A key always holds a dark colour: the tint is switched in setup mode.
    darkSwitch_->setEnabled(!animate);
    darkLine->addWidget(darkSwitch_);
    darkButton_ = swatchButton(shown.dark.value_or(Rgba{0, 0, 0, 1}), tr("Choose the dark colour"),
                               QStringLiteral("slotDarkButton"), this);
    // Without a dark colour the button is disabled, so the switch has to add one before it can be
    // picked.
    darkButton_->setEnabled(shown.dark.has_value());
    darkLine->addWidget(darkButton_);
    darkLine->addStretch(1);
    blendBox_ = new QComboBox(this);
    blendBox_->setObjectName(QStringLiteral("slotBlend"));
    blendBox_->setToolTip(tr("Blend mode: how the image is laid over what is behind it"));
    for (const BlendMode mode : {BlendMode::Normal, BlendMode::Additive, BlendMode::Multiply, BlendMode::Screen}) {
        const std::string_view word = blendWord(mode);
        QString label = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
        label[0] = label[0].toUpper();
        blendBox_->addItem(label, static_cast<int>(mode));
    }
    // The index is the enum's own value, so the loop above must list the modes in the order of
    // their values, starting at 0. The handler below reads the item data instead.
    blendBox_->setCurrentIndex(static_cast<int>(shown.blend));
    darkLine->addWidget(blendBox_);
    rows->addLayout(darkLine);

    connect(colorButton_, &QToolButton::clicked, this, [this] { pickColor(false); });
    connect(darkButton_, &QToolButton::clicked, this, [this] { pickColor(true); });
    connect(colorText_, &QLineEdit::editingFinished, this, &SlotLookRow::applyText);
    // Switching on starts from the dark colour in shown_, or opaque black if there is none;
    // switching off clears it.
    connect(darkSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        editSlotDark(stores_, slot_, on ? std::optional(shown_.dark.value_or(Rgba{0, 0, 0, 1})) : std::nullopt);
    });
    // activated is emitted for the user's choices, not for setCurrentIndex().
    connect(blendBox_, &QComboBox::activated, this, [this](int index) {
        editSlotBlend(stores_, slot_, static_cast<BlendMode>(blendBox_->itemData(index).toInt()));
    });
}

void SlotLookRow::pickColor(bool dark) {
    // The dialog outlives this row (a change rebuilds the panel's rows).
    auto* dialog =
        new QColorDialog(toQColor(dark ? shown_.dark.value_or(Rgba{0, 0, 0, 1}) : shown_.tint), dialogParent_);
    dialog->setObjectName(dark ? QStringLiteral("slotDarkDialog") : QStringLiteral("slotColorDialog"));
    dialog->setWindowTitle(dark ? tr("Dark Colour") : tr("Slot Colour"));
    if (!dark) dialog->setOption(QColorDialog::ShowAlphaChannel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler captures the stores pointer and the slot id, not this, and uses the dialog as
    // its context, so it still works after the row is deleted. The stores must outlive the dialog.
    Stores* stores = &stores_;
    const SlotId slot = slot_;
    connect(dialog, &QColorDialog::colorSelected, dialog, [stores, slot, dark](const QColor& color) {
        if (dark)
            editSlotDark(*stores, slot, fromQColor(color, false));
        else
            editSlotTint(*stores, slot, fromQColor(color, true));
    });
    // Returns at once; colorSelected comes when the user accepts, and cancelling edits nothing.
    dialog->open();
}

// Spaces around the text are ignored. Text that does not parse is replaced by the tint from shown_
// and no edit is made.
void SlotLookRow::applyText() {
    const auto color = parseHexColor(colorText_->text().trimmed().toStdString());
    if (!color) {
        colorText_->setText(QString::fromStdString(hexColor(shown_.tint)));
        return;
    }
    editSlotTint(stores_, slot_, *color);
}

}  // namespace rigwell
