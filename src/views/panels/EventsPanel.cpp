/*
 * Lists the project's events, edits the picked one and edits the event key at the current frame.
 * Edits go through model functions such as updateEventDefinition and setEventKey, and the
 * animation store's notices bring the result back through refresh and showKey. pickedId_ holds the
 * choice by id, so it outlives each rebuild of the list. refreshing_ is up while code fills the
 * widgets, and the row, commit and commitKey handlers return early while it is.
 */
#include "views/panels/EventsPanel.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

#include "model/Stores.h"
#include "views/panels/PanelHeader.h"

namespace rigwell {

namespace {

// Each list row carries its event's id under this role, so a row is matched to an event by id and
// not by its text.
constexpr int kEventIdRole = Qt::UserRole;

}  // namespace

// Widgets are made first, then connected, then the store is subscribed to. refresh comes last
// because it writes to the list, the buttons and both groups of fields, which must exist by then.
EventsPanel::EventsPanel(Stores& stores, FileRequests files, QWidget* parent)
    : QWidget(parent), stores_(stores), files_(std::move(files)) {
    setObjectName(QStringLiteral("eventsPanel"));
    header_ = new PanelHeader(QStringLiteral("Events"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("eventsList"));
    // With AdjustToContents below, the list asks for the height of its rows, but these limits hold
    // it between 44 and 90 pixels; beyond that it scrolls.
    list_->setMinimumHeight(44);
    list_->setMaximumHeight(90);
    list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);  // asks for its rows
    new_ = new QPushButton(tr("New"), this);
    delete_ = new QPushButton(tr("Delete"), this);
    key_ = new QPushButton(tr("Key"), this);
    key_->setToolTip(tr("Key the event at the current frame"));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->setSpacing(4);
    for (QPushButton* b : {new_, delete_, key_}) {
        // A click on one of these leaves the keyboard focus where it was, so pressing a button
        // does not by itself take the focus out of a field.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }

    fields_ = new QWidget(this);
    auto* form = new QFormLayout(fields_);
    form->setContentsMargins(8, 0, 8, 8);
    form->setVerticalSpacing(3);
    name_ = new QLineEdit(fields_);
    int_ = new QSpinBox(fields_);
    // A spin box starts with the range 0 to 99 and clamps what setValue gives it. commit writes
    // back what the box holds, so the range must cover every int an event can store.
    int_->setRange(INT_MIN, INT_MAX);
    float_ = new QDoubleSpinBox(fields_);
    float_->setRange(-1e9, 1e9);
    float_->setDecimals(3);
    text_ = new QLineEdit(fields_);
    sound_ = new QPushButton(tr("Sound…"), fields_);
    sound_->setFocusPolicy(Qt::NoFocus);
    soundName_ = new QLabel(fields_);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(sound_);
    soundRow->addWidget(soundName_, 1);
    volume_ = new QDoubleSpinBox(fields_);
    volume_->setRange(0, 1);
    volume_->setSingleStep(0.05);
    balance_ = new QDoubleSpinBox(fields_);
    balance_->setRange(-1, 1);
    balance_->setSingleStep(0.05);
    form->addRow(tr("Name"), name_);
    form->addRow(tr("Int"), int_);
    form->addRow(tr("Float"), float_);
    form->addRow(tr("String"), text_);
    form->addRow(tr("Audio"), soundRow);
    form->addRow(tr("Volume"), volume_);
    form->addRow(tr("Balance"), balance_);

    // The key at the current frame, with the values it carries of its own.
    keyFields_ = new QWidget(this);
    auto* keyForm = new QFormLayout(keyFields_);
    keyForm->setContentsMargins(8, 0, 8, 8);
    keyForm->setVerticalSpacing(3);
    keyTitle_ = new QLabel(keyFields_);
    keyInt_ = new QLineEdit(keyFields_);
    keyInt_->setValidator(new QIntValidator(keyInt_));
    keyFloat_ = new QLineEdit(keyFields_);
    keyFloat_->setValidator(new QDoubleValidator(keyFloat_));
    keyText_ = new QLineEdit(keyFields_);
    keyForm->addRow(keyTitle_);
    keyForm->addRow(tr("Int"), keyInt_);
    keyForm->addRow(tr("Float"), keyFloat_);
    keyForm->addRow(tr("String"), keyText_);
    // One handler serves the three fields: commitKey reads all of them, whichever was edited.
    for (QLineEdit* field : {keyInt_, keyFloat_, keyText_})
        connect(field, &QLineEdit::editingFinished, this, &EventsPanel::commitKey);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(header_);
    auto* listRow = new QHBoxLayout;
    listRow->setContentsMargins(8, 0, 8, 0);
    listRow->addWidget(list_);
    layout->addLayout(listRow);
    layout->addLayout(buttons);
    layout->addWidget(fields_);
    layout->addWidget(keyFields_);

    // Clearing and refilling the list also changes the current row. refreshing_ keeps those
    // changes from overwriting pickedId_, and a negative row means that no row is current.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (refreshing_ || row < 0) return;
        pickedId_ = list_->item(row)->data(kEventIdRole).toInt();
        showPicked();
    });
    // The new id goes into pickedId_ before refresh runs, so the rebuilt list selects the new
    // event instead of the one picked before.
    connect(new_, &QPushButton::clicked, this, [this] {
        pickedId_ = addEventDefinition(stores_, "event");
        refresh();
    });
    // The list is not touched here: the store's Events notice runs refresh, which also finds
    // another event to pick.
    connect(delete_, &QPushButton::clicked, this, [this] {
        if (const auto id = picked()) deleteEventDefinition(stores_, *id);
    });
    connect(key_, &QPushButton::clicked, this, [this] {
        if (const auto id = picked()) keyEvent(stores_, *id);
    });
    // The import is a callback handed in with files. It may be unset, so it is tested before the
    // call, and then the button does nothing.
    connect(sound_, &QPushButton::clicked, this, [this] {
        if (const auto id = picked(); id && files_.importEventSound) files_.importEventSound(*id);
    });
    for (QLineEdit* field : {name_, text_}) connect(field, &QLineEdit::editingFinished, this, &EventsPanel::commit);
    connect(int_, &QSpinBox::editingFinished, this, &EventsPanel::commit);
    for (QDoubleSpinBox* field : {float_, volume_, balance_})
        connect(field, &QDoubleSpinBox::editingFinished, this, &EventsPanel::commit);
    // A change to the events or the animations rebuilds everything, and refresh ends with showKey.
    // A frame step or a key edit only needs the key's fields, so scrubbing the timeline does not
    // rebuild the list.
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) {
        if (changed & (AnimationChange::Events | AnimationChange::Animations)) refresh();
        else if (changed & (AnimationChange::Frame | AnimationChange::SlotKeys | AnimationChange::Keys)) showKey();
    });
    refresh();
}

// Looks the id up again at each call, because the event may have gone since it was picked. The
// button handlers rely on this instead of reading pickedId_ directly.
std::optional<EventId> EventsPanel::picked() const {
    if (!findEventDefinition(stores_.animation.state().events, pickedId_)) return std::nullopt;
    return pickedId_;
}

// Rebuilds the list from the store, then fills both groups of fields. The order matters:
// showPicked lowers refreshing_ when it is done, so it must not run until the list is complete.
void EventsPanel::refresh() {
    refreshing_ = true;
    const auto& events = stores_.animation.state().events;
    // A picked event that is gone gives way to the first one. With events 3, 5 and 8 and 5 picked,
    // deleting 5 picks 3; with no events left the id becomes 0.
    if (!findEventDefinition(events, pickedId_)) pickedId_ = events.empty() ? 0 : events.front().id;
    list_->clear();
    for (const EventDefinition& e : events) {
        auto* item = new QListWidgetItem(QString::fromStdString(e.name), list_);
        item->setData(kEventIdRole, e.id);
        if (e.id == pickedId_) list_->setCurrentItem(item);
    }
    refreshing_ = false;
    showPicked();
    showKey();
}

// Fills the fields from the picked event. With none, the fields and the Delete and Key buttons are
// disabled and nothing is filled in.
void EventsPanel::showPicked() {
    const EventDefinition* e = findEventDefinition(stores_.animation.state().events, pickedId_);
    fields_->setEnabled(e != nullptr);
    delete_->setEnabled(e != nullptr);
    key_->setEnabled(e != nullptr);
    if (!e) return;
    // While this is up commit does nothing, so a half-filled set of fields cannot be written back
    // to the event.
    refreshing_ = true;
    name_->setText(QString::fromStdString(e->name));
    int_->setValue(e->intValue);
    float_->setValue(e->floatValue);
    text_->setText(QString::fromStdString(e->text));
    // Whether there is sound data decides the text, not the name: data without a name reads
    // "sound", and no data reads "none" even if a name is stored.
    soundName_->setText(e->audioData ? QString::fromStdString(e->audioName.value_or("sound")) : tr("none"));
    volume_->setValue(e->volume);
    balance_->setValue(e->balance);
    refreshing_ = false;
}

// Shows the key's fields only when the event track has a key exactly at the current frame;
// otherwise they are hidden and left unfilled.
void EventsPanel::showKey() {
    const AnimationFields& a = stores_.animation.state();
    const TrackKeys* keys = a.tracks.find(kEventTrack);
    // The default iterator only stands in when there is no event track. The next line tests keys
    // first, so it is never compared.
    const auto at = keys ? keys->find(a.frame) : TrackKeys::const_iterator{};
    const bool shown = keys && at != keys->end();
    keyFields_->setVisible(shown);
    if (!shown) return;
    refreshing_ = true;
    // own holds what the key itself stores, with a bit for each value it overrides. fired gives
    // the title's name and the definition behind the key, which may be null; the placeholders are
    // then empty.
    const EventKey own = eventKeyOf(at->second);
    const FiredEvent fired = firedEvent(a.frame, at->second, a.events);
    keyTitle_->setText(tr("Key at frame %1: %2").arg(a.frame).arg(QString::fromStdString(fired.name)));
    // Empty: the event's value, shown greyed.
    keyInt_->setText(own.own & kOwnInt ? QString::number(own.intValue) : QString());
    // The own bit tells an override from an absent value, so zero can be an override. If the
    // event's int is 5, a key without its own int shows an empty field with a grey 5, and a key
    // that overrides it with 0 shows 0.
    keyInt_->setPlaceholderText(fired.definition ? QString::number(fired.definition->intValue) : QString());
    keyFloat_->setText(own.own & kOwnFloat ? QString::number(own.floatValue) : QString());
    keyFloat_->setPlaceholderText(fired.definition ? QString::number(fired.definition->floatValue) : QString());
    keyText_->setText(own.own & kOwnText ? QString::fromStdString(own.text) : QString());
    keyText_->setPlaceholderText(fired.definition ? QString::fromStdString(fired.definition->text) : QString());
    refreshing_ = false;
}

// Builds the key anew from the three fields and stores it at the current frame. Without a key at
// that frame there is nothing to edit, and none is made.
void EventsPanel::commitKey() {
    if (refreshing_) return;
    const AnimationFields& a = stores_.animation.state();
    const TrackKeys* keys = a.tracks.find(kEventTrack);
    if (!keys || !keys->contains(a.frame)) return;
    EventKey key = eventKeyOf(keys->at(a.frame));
    // The bits are worked out afresh, so a field that is empty now loses its override. With 7 in
    // Int and the others empty, own ends as kOwnInt alone and intValue as 7.
    key.own = 0;
    if (!keyInt_->text().isEmpty()) {
        key.own |= kOwnInt;
        key.intValue = keyInt_->text().toInt();
    }
    if (!keyFloat_->text().isEmpty()) {
        key.own |= kOwnFloat;
        key.floatValue = keyFloat_->text().toDouble();
    }
    if (!keyText_->text().isEmpty()) {
        key.own |= kOwnText;
        key.text = keyText_->text().toStdString();
    }
    // editingFinished also comes when a field merely loses the focus. Comparing first means an
    // unchanged key makes no edit.
    if (key == eventKeyOf(keys->at(a.frame))) return;
    setEventKey(stores_, a.frame, key);
}

// Writes all the picked event's fields at once, whichever of them was edited.
void EventsPanel::commit() {
    if (refreshing_) return;
    const EventDefinition* e = findEventDefinition(stores_.animation.state().events, pickedId_);
    if (!e) return;
    // Starts from a copy of the stored event, so its id and its sound, which these fields do not
    // edit, are carried over unchanged.
    EventDefinition edited = *e;
    edited.name = name_->text().toStdString();
    edited.intValue = int_->value();
    edited.floatValue = float_->value();
    edited.text = text_->text().toStdString();
    edited.volume = volume_->value();
    edited.balance = balance_->value();
    // A refused name (empty, another event's) shows the stored one again.
    if (!updateEventDefinition(stores_, edited)) showPicked();
}

}  // namespace rigwell
