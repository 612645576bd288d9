/*
 * Builds the row of preview-audio controls and keeps it in step with the animation store and the
 * audio decoder. User actions go out as model edits or through the import callback. Values come
 * back through refresh, which runs on a store change, on decodedChanged and once at the end of
 * construction. The volume slider both sends and receives its value, so refresh has to set it
 * without setting off another edit.
 */
#include "views/timeline/AudioControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

#include "model/Stores.h"
#include "model/TimelineEditing.h"
#include "media/PreviewAudio.h"
#include "views/timeline/TimelineButton.h"
#include "views/timeline/TimelineNumberField.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

const QColor kRemoveHover{0xfb, 0x2c, 0x36};
constexpr int kNameMaxWidth = 160;
constexpr int kStartFieldWidth = 48;
constexpr int kVolumeWidth = 80;

QLabel* dimLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: %2px; background: transparent; }")
                         .arg(theme::textDim.name())
                         .arg(theme::kFontSmall));
    l->setFont(theme::monoFont(theme::kFontSmall));
    return l;
}

}  // namespace

AudioControls::AudioControls(Stores& stores, PreviewAudio& audio, std::function<void()> importAudio, QWidget* parent)
    : QWidget(parent), stores_(stores), audio_(audio) {
    setObjectName(QStringLiteral("audioControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    import_ = new TimelineButton(TimelineIcon::MusicNote, tr("Import preview audio"), this);
    import_->setToolTip(QStringLiteral("Import preview audio"));
    remove_ = new TimelineButton(TimelineIcon::Cross, tr("Remove preview audio"), this);
    remove_->setToolTip(QStringLiteral("Remove preview audio"));
    remove_->setHoverColour(kRemoveHover);

    name_ = dimLabel(QString(), this);
    name_->setMaximumWidth(kNameMaxWidth);

    startLabel_ = dimLabel(QStringLiteral("Start:"), this);
    start_ = new TimelineNumberField(0, stores_.animation.state().duration, 0, this);
    start_->setTypedValuesBounded(false);
    start_->setFixedWidth(kStartFieldWidth);
    start_->setFont(theme::monoFont(theme::kFontLabel));
    start_->setStyleSheet(QStringLiteral("QLineEdit { padding: 2px 4px; }"));
    start_->setToolTip(QStringLiteral("Audio start frame offset"));
    length_ = dimLabel(QString(), this);

    auto* volumeLabel = dimLabel(QStringLiteral("Vol:"), this);
    volume_ = new QSlider(Qt::Horizontal, this);
    // The slider holds whole numbers, so a volume of 0..1 becomes 0..20 steps.
    volume_->setRange(0, kVolumeSteps);
    volume_->setSingleStep(1);
    volume_->setPageStep(1);
    volume_->setFixedWidth(kVolumeWidth);
    volume_->setToolTip(QStringLiteral("Preview audio volume"));
    volume_->setFocusPolicy(Qt::NoFocus);
    volume_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: %2; width: 10px; margin: -4px 0; border-radius: 5px; }")
                               .arg(theme::border.name(), theme::accent.name()));

    for (QWidget* w : std::initializer_list<QWidget*>{import_, remove_, name_, startLabel_, start_, length_,
                                                      volumeLabel, volume_}) {
        row->addWidget(w, 0, Qt::AlignVCenter);
    }

    // An empty std::function throws when called; with the check, a missing callback just makes the
    // button do nothing.
    connect(import_, &QAbstractButton::clicked, this, [importAudio = std::move(importAudio)] {
        if (importAudio) importAudio();
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] { removePreviewAudio(stores_); });
    connect(start_, &TimelineNumberField::edited, this,
            [this](int frames) { setPreviewAudioOffset(stores_, frames); });
    // valueChanged also fires on setValue in code, which is why refresh blocks signals. Step 13 is
    // sent as 13 / 20 = 0.65; the cast keeps the division from being an integer one.
    connect(volume_, &QSlider::valueChanged, this,
            [this](int steps) { setPreviewAudioVolume(stores_, static_cast<double>(steps) / kVolumeSteps); });
    // The length shown comes from audio_, not the store, so a decode that finishes later needs its
    // own refresh.
    connect(&audio_, &PreviewAudio::decodedChanged, this, &AudioControls::refresh);

    animationSubscription_ = stores_.animation.subscribe([this] { refresh(); });
    refresh();
}

void AudioControls::refresh() {
    const AnimationFields& a = stores_.animation.state();
    const bool loaded = a.audioData != nullptr;
    remove_->setEnabled(loaded);

    const QString name = a.audioName ? QString::fromStdString(*a.audioName) : QStringLiteral("No audio");
    // Cut with an ellipsis at the label's maximum width, measured in the label's own font.
    const QString shown = name_->fontMetrics().elidedText(name, Qt::ElideRight, kNameMaxWidth);
    if (name_->text() != shown) name_->setText(shown);

    startLabel_->setVisible(loaded);
    start_->setVisible(loaded);
    length_->setVisible(loaded);
    // The range follows the animation's duration, which can change after construction.
    start_->setRange(0, a.duration);
    start_->showValue(a.audioOffsetFrames);
    length_->setText(QString::number(audio_.length(), 'f', 2) + QStringLiteral("s"));

    // Rounded to the nearest step: a stored 0.33 gives 6.6, shown as step 7. Without the blocker
    // below, setValue would send 0.35 back to the store.
    const int steps = static_cast<int>(std::lround(a.audioVolume * kVolumeSteps));
    // While the handle is held, the user's position wins; setting it here would pull it from under
    // the pointer.
    if (volume_->value() != steps && !volume_->isSliderDown()) {
        const QSignalBlocker quiet(volume_);
        volume_->setValue(steps);
    }
}

}  // namespace rigwell
