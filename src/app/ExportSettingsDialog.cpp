/*
 * Builds the dialog that edits the export widths and the frame rate, and hands back the changed
 * choices. A stored width of 0 means "unchosen": it becomes the default number when the field is
 * filled, and a width equal to its default becomes 0 again on OK. In between, the spin boxes hold
 * the edited state, and a label worked out from them shows the heights. Nothing reaches the caller
 * until the dialog is accepted.
 */
#include "app/ExportSettingsDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "media/ScaledExport.h"
#include "render/VideoFrame.h"

namespace rigwell {

namespace {

QSpinBox* widthField(const char* name, int value, QWidget* parent) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    // The range goes in before the value: a spin box clamps what it is given and starts with a
    // maximum of 99, so a width set first would be cut down to that.
    field->setRange(kMinimumExportWidth, kMaximumExportWidth);
    field->setSingleStep(16);
    field->setSuffix(QStringLiteral(" px"));
    field->setValue(value);
    return field;
}

}  // namespace

QDialog* openExportSettings(QWidget* parent, const ExportChoices& current, int projectFps,
                            std::function<void(const ExportChoices&)> chosen) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("exportSettings"));
    dialog->setWindowTitle(QStringLiteral("Export Size and Frame Rate"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);

    auto* form = new QFormLayout;
    QSpinBox* width = widthField(kExportWidthField, current.width > 0 ? current.width : kVideoWidth, dialog);
    QSpinBox* gifWidth = widthField(kGifWidthField, current.gifWidth > 0 ? current.gifWidth : kDefaultGifWidth, dialog);
    auto* fps = new QSpinBox(dialog);
    fps->setObjectName(QString::fromLatin1(kExportFpsField));
    // A spin box shows its special text just at its minimum, so the range has to start at 0 for
    // the project's rate to be named.
    fps->setRange(0, 120);
    fps->setSuffix(QStringLiteral(" fps"));
    // 0 stands for the project's own rate.
    fps->setSpecialValueText(QStringLiteral("Project (%1 fps)").arg(projectFps));
    fps->setValue(current.fps);
    auto* heights = new QLabel(dialog);
    const auto showHeights = [heights, width, gifWidth] {
        heights->setText(QStringLiteral("Video and frames %1 × %2, GIF %3 × %4 (16:9)")
                             .arg(width->value())
                             .arg(exportHeightFor(width->value()))
                             .arg(gifWidth->value())
                             .arg(exportHeightFor(gifWidth->value())));
    };
    QObject::connect(width, &QSpinBox::valueChanged, heights, showHeights);
    QObject::connect(gifWidth, &QSpinBox::valueChanged, heights, showHeights);
    // Called once by hand: the values were set before the connections existed, so the label would
    // otherwise start out empty.
    showHeights();
    form->addRow(QStringLiteral("Video and frames width"), width);
    form->addRow(QStringLiteral("GIF width"), gifWidth);
    form->addRow(QStringLiteral("Frame rate"), fps);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* column = new QVBoxLayout(dialog);
    column->addLayout(form);
    column->addWidget(heights);
    column->addWidget(buttons);

    // The lambda holds its own copy of `current` and the callback, as this function has returned
    // long before OK is pressed.
    QObject::connect(dialog, &QDialog::accepted, dialog, [=, chosen = std::move(chosen)] {
        ExportChoices next = current;
        // The defaults are kept as "unchosen", so they follow the exports' own.
        next.width = width->value() == kVideoWidth ? 0 : width->value();
        next.gifWidth = gifWidth->value() == kDefaultGifWidth ? 0 : gifWidth->value();
        next.fps = fps->value();
        if (chosen) chosen(next);
    });
    dialog->open();
    return dialog;
}

}  // namespace rigwell
