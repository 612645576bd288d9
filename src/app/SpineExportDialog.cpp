/*
 * Lets the user edit the package choices as plain widgets and hands them back as one settings
 * value. The constructor fills the widgets from the given settings and settings() reads them back,
 * so the widgets are the state while the dialog is up. askSpineExportSettings runs it without
 * blocking: it returns at once, and the finished signal later stores changed choices in the
 * project and then calls the answer.
 */
#include "app/SpineExportDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

#include "model/Stores.h"

namespace rigwell {

namespace {

// In the order of the combo box items below: index 1 is the Binary item, and settings() maps it
// back through this table. A new format needs an entry here, an item at the same position and a
// higher loop bound.
constexpr SpineSkeletonFormat kFormats[] = {SpineSkeletonFormat::Json, SpineSkeletonFormat::Binary,
                                            SpineSkeletonFormat::Both};

}  // namespace

SpineExportDialog::SpineExportDialog(const SpineExportSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export Spine"));
    setObjectName(QStringLiteral("spineExportDialog"));
    // The editor's dark panels, around the style sheet's own fields.
    setStyleSheet(QStringLiteral("QDialog#spineExportDialog { background: #13131a; }"
                                 "QDialog#spineExportDialog QLabel, QDialog#spineExportDialog QCheckBox {"
                                 " color: #e2e8f0; font-size: 11px; }"
                                 "QLabel#spineExportIntro { color: #94a3b8; }"));
    using S = SpineExportSettings;

    maxPage_ = new QSpinBox(this);
    // The range goes in before the value, because a spin box clamps what it is given to its
    // current range: a fresh QSpinBox ends at 99, so a 2048 set first would be cut to 99.
    maxPage_->setRange(S::kMinPageSize, S::kMaxPageSize);
    maxPage_->setSingleStep(256);
    maxPage_->setSuffix(QStringLiteral(" px"));
    maxPage_->setValue(settings.maxPageSize);
    padding_ = new QSpinBox(this);
    padding_->setRange(0, S::kMaxPadding);
    padding_->setSuffix(QStringLiteral(" px"));
    padding_->setValue(settings.padding);
    powerOfTwo_ = new QCheckBox(QStringLiteral("Page sizes are powers of two"), this);
    powerOfTwo_->setChecked(settings.powerOfTwo);
    strip_ = new QCheckBox(QStringLiteral("Strip transparent borders"), this);
    strip_->setChecked(settings.stripWhitespace);
    rotate_ = new QCheckBox(QStringLiteral("Turn images where they pack tighter"), this);
    rotate_->setChecked(settings.rotate);
    premultiplied_ = new QCheckBox(QStringLiteral("Premultiplied alpha"), this);
    premultiplied_->setChecked(settings.premultipliedAlpha);
    scale_ = new QDoubleSpinBox(this);
    scale_->setRange(S::kMinScale, S::kMaxScale);
    // Scales are rounded to two decimals, so a remembered 1.234 would come back as 1.23 even when
    // the user leaves the field alone.
    scale_->setDecimals(2);
    scale_->setSingleStep(0.25);
    scale_->setValue(settings.scale);
    format_ = new QComboBox(this);
    format_->addItem(QStringLiteral("JSON (skeleton.json)"));
    format_->addItem(QStringLiteral("Binary (skeleton.skel)"));
    format_->addItem(QStringLiteral("JSON and binary"));
    // Without a match the first item stays current, as a combo box selects the first item added to
    // it.
    for (int i = 0; i < 3; ++i)
        if (kFormats[i] == settings.format) format_->setCurrentIndex(i);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Largest page"), maxPage_);
    form->addRow(QStringLiteral("Padding"), padding_);
    form->addRow(QString(), powerOfTwo_);
    form->addRow(QString(), strip_);
    form->addRow(QString(), rotate_);
    form->addRow(QString(), premultiplied_);
    form->addRow(QStringLiteral("Scale"), scale_);
    form->addRow(QStringLiteral("Skeleton"), format_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export…"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* intro = new QLabel(QStringLiteral("The images go into texture pages beside the skeleton."), this);
    intro->setObjectName(QStringLiteral("spineExportIntro"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

SpineExportSettings SpineExportDialog::settings() const {
    SpineExportSettings out;
    out.maxPageSize = maxPage_->value();
    out.padding = padding_->value();
    out.powerOfTwo = powerOfTwo_->isChecked();
    out.stripWhitespace = strip_->isChecked();
    out.rotate = rotate_->isChecked();
    out.premultipliedAlpha = premultiplied_->isChecked();
    out.scale = scale_->value();
    // An empty selection has index -1, which the max turns into 0, the JSON entry.
    out.format = kFormats[std::max(0, format_->currentIndex())];
    return out;
}

void askSpineExportSettings(Stores& stores, const SpineExportSettings& remembered,
                            std::function<void(std::optional<SpineExportSettings>)> answer, QWidget* parent) {
    auto* dialog = new SpineExportDialog(remembered, parent ? parent : QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto reply = std::make_shared<std::function<void(std::optional<SpineExportSettings>)>>(std::move(answer));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &stores, reply](int result) {
        if (!*reply) return;
        // Taken out and cleared before the call, so a further finished signal finds nothing to
        // call and the answer is heard at most once.
        auto once = std::move(*reply);
        *reply = nullptr;
        if (result != QDialog::Accepted) return once(std::nullopt);
        const SpineExportSettings chosen = dialog->settings();
        // New choices are the project's, not yet in its file.
        if (stores.editor.state().spineExport != chosen) {
            // A project with no stored choices differs from any value, so its first accepted
            // choices are stored even when they equal the defaults.
            stores.editor.setSpineExportSettings(chosen);
            stores.changes.markUnsaved();
        }
        // Called last, so the answer finds the stores already holding the choices.
        once(chosen);
    });
    dialog->open();
}

}  // namespace rigwell
