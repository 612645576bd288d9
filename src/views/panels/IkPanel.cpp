/*
 * Lists the IK constraints in their stored order and edits the chosen one. Edits go through the
 * model's functions, and notices from the skeleton, animation and editor stores lead back to
 * refresh, which redraws the whole panel. chosen_ keeps the choice by id, and refresh repairs it
 * when that constraint is gone. While refresh fills the widgets, refreshing_ and signal blockers
 * keep its own writes from coming back as edits.
 */
#include "views/panels/IkPanel.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/IkEditing.h"
#include "model/Stores.h"
#include "views/panels/PanelHeader.h"
#include "views/widgets/PanelIconButton.h"
#include "views/widgets/Theme.h"

namespace rigwell {

namespace {

// Constraint rows the list keeps in view however short the panel is.
constexpr int kRowsAlwaysShown = 4;

// Gives a row's text for the chain: the bones' names in order, then the target's name after the
// ring. Bones named upper and lower with the target hand read "upper → lower ⟶ ◎ hand".
QString chainText(const Stores& stores, const IkConstraint& c) {
    QStringList names;
    // An id with no bone in the skeleton is left out of the text, and a missing target leaves the
    // place after the ring empty. Nothing here needs the constraint to be intact.
    for (const BoneId id : c.bones)
        if (const Bone* b = stores.skeleton.findBone(id)) names << QString::fromStdString(b->name);
    const Bone* target = stores.skeleton.findBone(c.target);
    return names.join(QStringLiteral(" → ")) + QStringLiteral(" ⟶ ◎ ") +
           (target ? QString::fromStdString(target->name) : QString());
}

}  // namespace

// Builds the widgets, connects them, then subscribes to the stores. refresh runs last because it
// writes to the list and to every field.
IkPanel::IkPanel(Stores& stores, QWidget* parent) : QWidget(parent), stores_(stores) {
    setObjectName(QStringLiteral("ikPanel"));
    header_ = new PanelHeader(QStringLiteral("IK Constraints"), this);
    addButton_ = new PanelIconButton(PanelIcon::Plus, QStringLiteral("New IK Constraint from the Selection"), 2,
                                     theme::accent, header_);
    header_->addTrailing(addButton_);
    connect(addButton_, &PanelIconButton::clicked, this, &IkPanel::create);

    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setContentsMargins(12, 4, 12, 4);
    message_->setText(QStringLiteral("Select the bone to bend (or a parent and its child), then the target, and press +"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ikList"));
    // As tall as its rows ask; the panel's room decides what shows. A long
    // chain is cut at the column's edge (its row's tip tells it whole), so
    // no scroll bar takes a row's room.
    list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    // refresh adds one row for each constraint in stored order, so a row number is also an index
    // into ikConstraints. The bounds test covers -1, which Qt sends when no row is current.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_) return;
        const auto& all = stores_.skeleton.state().ikConstraints;
        choose(row >= 0 && row < static_cast<int>(all.size()) ? std::optional<IkId>(all[row].id) : std::nullopt);
    });

    fields_ = new QWidget(this);
    auto* form = new QFormLayout(fields_);
    form->setContentsMargins(12, 4, 12, 8);
    name_ = new QLineEdit(fields_);
    connect(name_, &QLineEdit::editingFinished, this, &IkPanel::rename);
    mix_ = new QDoubleSpinBox(fields_);
    mix_->setRange(0, 1);
    mix_->setSingleStep(0.05);
    mix_->setDecimals(3);
    softness_ = new QDoubleSpinBox(fields_);
    // The default top of a double spin box is 99.99, and setValue clamps to the range. Without
    // this range a larger stored softness would be shown cut down.
    softness_->setRange(0, 100000);
    softness_->setDecimals(2);
    bend_ = new QComboBox(fields_);
    // The item's data is the bend value that setValues reads. refresh selects by position, 0 for
    // positive and 1 for negative, so the order of these two lines must match it.
    bend_->addItem(QStringLiteral("Positive"), 1);
    bend_->addItem(QStringLiteral("Negative"), -1);
    compress_ = new QCheckBox(QStringLiteral("Compress"), fields_);
    stretch_ = new QCheckBox(QStringLiteral("Stretch"), fields_);
    uniform_ = new QCheckBox(QStringLiteral("Uniform"), fields_);
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Mix"), mix_);
    form->addRow(QStringLiteral("Softness"), softness_);
    form->addRow(QStringLiteral("Bend"), bend_);
    auto* flags = new QGridLayout;
    flags->addWidget(compress_, 0, 0);
    flags->addWidget(stretch_, 0, 1);
    flags->addWidget(uniform_, 1, 0);
    form->addRow(flags);
    up_ = new QPushButton(QStringLiteral("Up"), fields_);
    down_ = new QPushButton(QStringLiteral("Down"), fields_);
    delete_ = new QPushButton(QStringLiteral("Delete"), fields_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(up_);
    buttons->addWidget(down_);
    buttons->addWidget(delete_);
    form->addRow(buttons);
    // The argument is added to the constraint's index, so -1 points towards the top of the list
    // and 1 towards the bottom.
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    // chosen_ still holds the deleted id after this. The refresh that follows the skeleton's
    // notice drops it and chooses another.
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (chosen_) deleteIkConstraint(stores_, *chosen_);
    });
    // Qt lets a slot take fewer arguments than its signal, so one lambda fits the double, int and
    // bool signals below. It needs no value from them, since setValues reads the fields itself.
    // These signals come at each change, not only when editing ends.
    const auto changed = [this] { setValues(true); };
    connect(mix_, &QDoubleSpinBox::valueChanged, this, changed);
    connect(softness_, &QDoubleSpinBox::valueChanged, this, changed);
    connect(bend_, &QComboBox::currentIndexChanged, this, changed);
    connect(compress_, &QCheckBox::toggled, this, changed);
    connect(stretch_, &QCheckBox::toggled, this, changed);
    connect(uniform_, &QCheckBox::toggled, this, changed);

    // The panels' colours: light text on the panel shades.
    setStyleSheet(QStringLiteral("QLabel, QCheckBox { color: %1; background: transparent; }"
                                 "QListWidget { color: %2; background: %3; border: 1px solid %4; }"
                                 "QListWidget::item:selected { background: %5; color: %2; }"
                                 "QLineEdit, QDoubleSpinBox, QComboBox, QPushButton { color: %2; background: %3;"
                                 " border: 1px solid %4; padding: 2px; }"
                                 "QCheckBox::indicator { width: 10px; height: 10px; border: 1px solid %1;"
                                 " background: %3; }"
                                 "QCheckBox::indicator:checked { background: %6; }"
                                 "QCheckBox:disabled { color: %4; }")
                      .arg(theme::textDim.name(), theme::text.name(), theme::panel2.name(), theme::border.name(),
                           theme::accent60.name(QColor::HexArgb), theme::accent.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(message_);
    // The fields keep their height; the list has the rest of the panel.
    fields_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(list_, 1);
    layout->addWidget(fields_);

    // Bones count as well as constraints, because the rows show bone names and ikRuleBroken checks
    // each constraint against the bones.
    skeletonSubscription_ = stores_.skeleton.subscribe([this](ChangeMask changed) {
        if (changed & (SkeletonChange::Constraints | SkeletonChange::Bones)) refresh();
    });
    // The fields show what shownIkConstraint gives, and keys can set those values in animate mode,
    // so a new frame, key or animation needs a refresh too.
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) {
        if (changed & (AnimationChange::Keys | AnimationChange::Frame | AnimationChange::Animations)) refresh();
    });
    // Changing mode can change which values are shown, the setup's or the keyed ones, with no
    // change in the other two stores.
    editorSubscription_ = stores_.editor.subscribe([this](ChangeMask changed) {
        if (changed & EditorChange::Mode) refresh();
    });
    refresh();
}

QString IkPanel::message() const { return message_->text(); }

// Takes the id without checking it; refresh does that. An unknown id, or none at all, ends as the
// last constraint when there is one.
void IkPanel::choose(std::optional<IkId> id) {
    chosen_ = id;
    refresh();
}

// Redraws the list and the fields from the stores. It settles chosen_ first, because the selected
// row, the fields' visibility and their values all follow from it.
void IkPanel::refresh() {
    refreshing_ = true;
    const auto& all = stores_.skeleton.state().ikConstraints;
    if (chosen_ && !stores_.skeleton.findIkConstraint(*chosen_)) chosen_.reset();
    // The last constraint is the fallback. With ids 4, 7 and 9 and 7 chosen, deleting 7 chooses 9;
    // with no constraints chosen_ stays empty and the fields are hidden.
    if (!chosen_ && !all.empty()) chosen_ = all.back().id;
    {
        // Clearing the list and setting the row would send currentRowChanged, whose handler calls
        // choose and so refresh again. The block ends with this scope.
        const QSignalBlocker block(list_);
        list_->clear();
        int row = -1;
        for (std::size_t i = 0; i < all.size(); ++i) {
            QString text = QString::fromStdString(all[i].name) + QStringLiteral("   ") + chainText(stores_, all[i]);
            // A constraint that breaks a rule stays in the list, with the reason added to its row
            // and tip, so it can still be chosen and deleted.
            if (const auto broken = ikRuleBroken(all[i], stores_.skeleton.state().bones))
                text += QStringLiteral(" (does nothing: ") + QString::fromStdString(*broken) + QStringLiteral(")");
            list_->addItem(text);
            list_->item(static_cast<int>(i))->setToolTip(text);
            if (chosen_ && all[i].id == *chosen_) row = static_cast<int>(i);
        }
        list_->setCurrentRow(row);
    }
    fields_->setVisible(chosen_.has_value());
    list_->setVisible(!all.empty());
    // The first few constraints stay in view above the chosen one's fields.
    const int rowsKept = std::min(static_cast<int>(all.size()), kRowsAlwaysShown);
    // Room for the kept rows plus the frame at top and bottom. With six constraints, rows of 18
    // pixels and a frame of 1, that is 4 * 18 + 2 * 1 = 74. An empty list has no row to measure,
    // and sizeHintForRow would give -1, hence the separate 0.
    list_->setMinimumHeight(rowsKept > 0 ? rowsKept * list_->sizeHintForRow(0) + 2 * list_->frameWidth() : 0);
    if (chosen_) {
        const IkConstraint shown = shownIkConstraint(stores_, *chosen_);
        // All seven fields stay blocked until this scope ends. Otherwise setting mix would call
        // setValues while the other fields still hold the values of the constraint shown before.
        const QSignalBlocker a(name_), b(mix_), c(softness_), d(bend_), e(compress_), f(stretch_), g(uniform_);
        // A refresh can come while a name is being typed, for instance on a frame change. The
        // field is left alone while it has the focus, so the typing is not lost.
        if (!name_->hasFocus()) name_->setText(QString::fromStdString(shown.name));
        mix_->setValue(shown.mix);
        softness_->setValue(shown.softness);
        bend_->setCurrentIndex(shown.bend < 0 ? 1 : 0);
        compress_->setChecked(shown.compress);
        stretch_->setChecked(shown.stretch);
        uniform_->setChecked(shown.uniform);
        // Compress acts on one bone only.
        compress_->setEnabled(shown.bones.size() == 1);
        // The bend direction chooses between the two ways a two-bone chain can reach its target; a
        // single bone has no such choice.
        bend_->setEnabled(shown.bones.size() == 2);
    }
    refreshing_ = false;
}

// Makes a constraint from the current selection and chooses it. On a refusal the reason goes into
// the message and the choice stays as it was; success clears the message, including the opening
// hint.
void IkPanel::create() {
    const auto made = createIkConstraintFromSelection(stores_);
    if (!made) {
        message_->setText(QString::fromStdString(made.error()));
        return;
    }
    message_->setText(QString());
    choose(made.value());
}

// Runs when editing of the name ends. A refusal shows its reason, and refresh then puts the stored
// name back unless the field still has the focus.
void IkPanel::rename() {
    if (!chosen_ || refreshing_) return;
    const auto renamed = renameIkConstraint(stores_, *chosen_, name_->text().toStdString());
    message_->setText(renamed ? QString() : QString::fromStdString(renamed.error()));
    if (!renamed) refresh();
}

void IkPanel::move(int by) {
    if (!chosen_) return;
    const auto& all = stores_.skeleton.state().ikConstraints;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].id == *chosen_) moveIkConstraint(stores_, static_cast<int>(i), static_cast<int>(i) + by);
}

// Sends only the values that differ from those shown, and the others stay unset in IkValues.
// Changing mix from 1 to 0.5 sends mix alone, so in animate mode the edit does not carry softness,
// bend or the flags along.
void IkPanel::setValues(bool) {
    if (!chosen_ || refreshing_) return;
    // The comparison is with the values on show, the same ones refresh put into the fields, so a
    // field nobody touched does not count as changed.
    const IkConstraint shown = shownIkConstraint(stores_, *chosen_);
    IkValues values;
    if (mix_->value() != shown.mix) values.mix = mix_->value();
    if (softness_->value() != shown.softness) values.softness = softness_->value();
    // Reads the item's data, 1 or -1, and not its position in the box.
    const int bend = bend_->currentData().toInt();
    if (bend != shown.bend) values.bend = bend;
    if (compress_->isChecked() != shown.compress) values.compress = compress_->isChecked();
    if (stretch_->isChecked() != shown.stretch) values.stretch = stretch_->isChecked();
    if (uniform_->isChecked() != shown.uniform) values.uniform = uniform_->isChecked();
    setIkValues(stores_, *chosen_, values);
}

}  // namespace rigwell
