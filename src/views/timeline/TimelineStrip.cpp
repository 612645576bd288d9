/*
 * Turns mouse, wheel and key input on the timeline into store changes, and paints the strip from
 * the stores' state. A press chooses a mode in drag_, moves act on that mode, and finishDrag()
 * commits the result before endDrag() clears it. Layout is not cached: layoutNow() rebuilds it for
 * each hit test, scroll limit and height. Store subscriptions refit, refresh the hover and repaint
 * as each change requires. The hovered key must follow each change of layout or pointer, because
 * the deletion keys act on it.
 */
#include "views/timeline/TimelineStrip.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineF>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "model/AnimationEditing.h"
#include "model/Stores.h"
#include "views/timeline/CurveEditorDialog.h"
#include "views/widgets/Theme.h"
#include "views/timeline/TimelinePainter.h"
#include "model/KeyEditing.h"
#include "model/Playback.h"
#include "model/TimelineEditing.h"

namespace rigwell {

namespace {

// Pointer travel that turns a press into a drag.
constexpr double kDragThreshold = 4;

// Any one of the three is enough.
bool addsToSelection(Qt::KeyboardModifiers modifiers) {
    return modifiers.testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
}

void deleteKeyframeShown(Stores& stores, const KeyframeRef& key) { deleteKeyframe(stores, key.bone, key.frame); }

// A deleted swap leaves the picked ones.
void deleteSlotKeyShown(Stores& stores, const SlotKeyRef& key) {
    // The selection is edited as a copy and stored only if the key was in it, so deleting an
    // unpicked swap leaves the selection alone.
    removeSlotKey(stores, key.slot, key.frame);
    SlotKeySelection picked = stores.editor.state().selectedSlotKeys;
    if (picked.erase(key)) stores.editor.selectSlotKeys(std::move(picked));
}

// Keys typed into a text field are text, never a command.
bool isTextInput(const QWidget* widget) {
    // Climbs from the widget to its window, so a child inside a spin box or text editor counts as
    // text input too. A null widget gives false.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) {
            return true;
        }
    }
    return false;
}

bool isDeletionKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Delete || key->text() == u"x" || key->text() == u"X";
}

}  // namespace

// Sets up the widget, subscribes to the stores and takes its first height from fitWidth(). The
// callbacks capture this and use the strip's own members.
TimelineStrip::TimelineStrip(Stores& stores, QWidget* parent)
    : QWidget(parent), stores_(stores), labels_(theme::monoFont(theme::kFontSmall)) {
    setObjectName(QStringLiteral("timelineSurface"));
    // Without tracking, Qt sends moves only while a button is held, and the hover would not follow
    // a free pointer.
    setMouseTracking(true);
    // paintEvent() covers the exposed rectangle with its buffer, so Qt need not fill the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setCursor(Qt::ArrowCursor);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    skeletonSubscription_ = stores_.skeleton.subscribe([this] {
        refitHeight();
        refreshHover();
        update();
    });
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) {
        // Slot rows come and go with the current animation's swap keys.
        if (changed & (AnimationChange::SlotKeys | AnimationChange::Animations)) refitHeight();
        // The scroll is brought into the new range first, so that followPlayhead() judges the
        // playhead from a valid view. The hover comes last because both steps may move the frames
        // under a resting pointer.
        clampScroll();
        followPlayhead();
        refreshHover();
        update();
    });
    // Selection changes neither the layout nor the positions of keys, so a repaint is enough.
    editorSubscription_ = stores_.editor.subscribe([this] { update(); });
    slotsSubscription_ = stores_.slots.subscribe([this] {
        refitHeight();
        refreshHover();
        update();
    });

    // The deletion keys work wherever the keyboard focus is in the window.
    qApp->installEventFilter(this);
    fitWidth(width());
}

TimelineStrip::~TimelineStrip() { qApp->removeEventFilter(this); }

// Hit tests and drawing must agree on where things are: drawTimelineStrip() builds its geometry
// from the same values, and a change to one needs the same change in the other.
TimelineGeometry TimelineStrip::layoutNow() const {
    return TimelineGeometry{static_cast<double>(width()),
                            stores_.animation.state().duration,
                            audioLane_.enabled,
                            static_cast<int>(stores_.skeleton.state().bones.size()),
                            zoom_,
                            scrollX_,
                            static_cast<int>(slotRows().size())};
}

// Builds the list anew at each call, so a method that needs the rows several times keeps the
// result in a local.
std::vector<TimelineSlotRow> TimelineStrip::slotRows() const {
    return timelineSlotRows(stores_.slots.state().slots, stores_.animation.state().slotKeys);
}

std::optional<SlotKeyRef> TimelineStrip::slotKeyAtPoint(QPointF pos) const {
    return slotKeyAt(layoutNow(), slotRows(), stores_.animation.state().slotKeys, pos.x(), pos.y());
}

// layoutNow() still reports the old widget width here, so the new one is put in by hand. The
// height is rounded up so that a fractional surface keeps its last pixel row. The scroll is
// clamped after the resize because its limit is worked out from the new width.
void TimelineStrip::fitWidth(int w) {
    TimelineGeometry g = layoutNow();
    g.width = w;
    resize(w, static_cast<int>(std::ceil(g.surfaceHeight())));
    clampScroll();
    emit horizontalViewChanged();
    update();
}

// Keeps the frame under anchorX in place. With the anchor 100 px right of the name column, scroll
// 50 and 10 px per frame, frame 15 is there; at 20 px per frame the scroll becomes 15 * 20 - 100 =
// 200. clampScroll() may then shift it at the ends.
void TimelineStrip::setZoom(double pixelsPerFrame, double anchorX) {
    const TimelineGeometry before = layoutNow();
    const double frameUnder = (anchorX - timeline::kLabelWidth + scrollX_) / before.frameWidth();
    zoom_ = std::clamp(pixelsPerFrame, before.minZoom(), timeline::kMaxFrameWidth);
    // Uses the limited zoom, not the requested one; otherwise the view would drift when zooming on
    // at a limit.
    scrollX_ = frameUnder * zoom_ - (anchorX - timeline::kLabelWidth);
    clampScroll();
    refreshHover();
    emit horizontalViewChanged();
    update();
}

// Starts from the geometry's frame width rather than zoom_, which may be 0 for a fitted view and
// would stay 0 under any factor.
void TimelineStrip::zoomBy(double factor, double anchorX) {
    setZoom(layoutNow().frameWidth() * factor, anchorX);
}

void TimelineStrip::fitToDuration() {
    zoom_ = layoutNow().fitZoom();
    scrollX_ = 0;
    refreshHover();
    emit horizontalViewChanged();
    update();
}

// Compared after clamping: pushing on at either end leaves scrollX_ as it was and skips the hover
// test and the repaint.
void TimelineStrip::setScrollX(double x) {
    const double before = scrollX_;
    scrollX_ = x;
    clampScroll();
    if (scrollX_ == before) return;
    refreshHover();
    emit horizontalViewChanged();
    update();
}

// Call after anything that changes the width, the duration or the zoom. It only corrects scrollX_
// and signals; the repaint is left to the caller.
void TimelineStrip::clampScroll() {
    const double limit = layoutNow().maxScrollX();
    const double clamped = std::clamp(scrollX_, 0.0, limit);
    if (clamped != scrollX_) scrollX_ = clamped;
    // The range follows the duration: tell the scroll bar.
    emit horizontalViewChanged();
}

// A frame hidden on either side is brought to `margin` pixels right of the name column, as far as
// the scroll limits allow; a frame in view leaves the scroll alone. If the frame lies 30 px behind
// the names and the margin is 40, the scroll goes back by 70.
void TimelineStrip::revealFrame(int frame) {
    const TimelineGeometry g = layoutNow();
    const double x = g.frameX(frame);
    // A quarter of the visible frames' width, but at most 40 px, so a narrow view is not used up
    // by the margin.
    const double margin = std::min(g.visibleFramesWidth() / 4, 40.0);
    if (x < timeline::kLabelWidth) {
        setScrollX(scrollX_ - (timeline::kLabelWidth - x) - margin);
    } else if (x > width() - timeline::kEndMargin) {
        // A page on, so playback moves the view in steps, not every frame.
        setScrollX(scrollX_ + (x - timeline::kLabelWidth) - margin);
    }
}

void TimelineStrip::followPlayhead() {
    const AnimationFields& a = stores_.animation.state();
    // Other animation changes arrive here too. Without this test, editing a key would pull the
    // view back to a playhead the user had scrolled away from.
    if (a.frame == shownFrame_) return;
    // Noted even while scrubbing, so that the next unrelated change does not cause a late jump.
    shownFrame_ = a.frame;
    // Scrubbing moves the playhead under the pointer; it is in view already.
    if (drag_ != Drag::Playhead) revealFrame(a.frame);
}

void TimelineStrip::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        const int steps = angle.y() != 0 ? angle.y() : angle.x();
        // Qt counts 120 units for one notch of a usual wheel: +120 zooms by 1.25, -120 by 0.8, and
        // the smaller steps of fine wheels by a matching fraction of the power.
        if (steps != 0) zoomBy(std::pow(1.25, steps / 120.0), event->position().x());
        event->accept();
        return;
    }
    // Sideways wheels and Shift with the wheel scroll the frames; the rest
    // scrolls the rows.
    const bool sideways = angle.x() != 0 || event->modifiers().testFlag(Qt::ShiftModifier);
    if (sideways) {
        // With Shift the movement may arrive on either axis, so the vertical one is used when the
        // horizontal one is 0.
        const int steps = angle.x() != 0 ? angle.x() : angle.y();
        // One notch is 60 px; a positive turn moves the view towards frame 0.
        setScrollX(scrollX_ - steps / 120.0 * 60);
        event->accept();
        return;
    }
    // An ignored wheel event goes on to the parent widget, which can then scroll the rows.
    event->ignore();
}

// Keeps the width and resizes only when the rounded height differs, so callers may use it after
// any change that could add or remove rows.
void TimelineStrip::refitHeight() {
    const int h = static_cast<int>(std::ceil(layoutNow().surfaceHeight()));
    if (h != height()) resize(width(), h);
}

void TimelineStrip::setAudioLane(AudioLaneInfo lane) {
    // An equal lane stops here, so callers may pass the current one repeatedly without causing
    // repaints.
    if (lane == audioLane_) return;
    audioLane_ = std::move(lane);
    // Showing or hiding the audio row moves the rows below it, which changes the height and what
    // lies under a resting pointer.
    refitHeight();
    refreshHover();
    update();
}

void TimelineStrip::setAudioRowPainter(AudioRowPainter painter) {
    audioRowPainter_ = std::move(painter);
    update();
}

void TimelineStrip::paintEvent(QPaintEvent* event) {
    const AnimationFields& a = stores_.animation.state();
    const SkeletonFields& s = stores_.skeleton.state();
    const EditorFields& e = stores_.editor.state();
    // The scene holds references and pointers into the stores' state and this widget, so it is
    // good only for this paint.
    TimelineScene scene{s.bones,     s.skins,          a.keyframes,        a.frame,
                              a.duration,  e.selectedBoneId, e.selectedBoneIds, audioLane_,
                              double(width()), double(height()), zoom_,     scrollX_,
                              &e.selectedKeys, keyShift_};
    // Must outlive the drawing below, because the scene keeps only a pointer to it.
    const std::vector<TimelineSlotRow> rows = slotRows();
    scene.slotRows = &rows;
    scene.slotKeys = &a.slotKeys;
    scene.selectedSlotKeys = &e.selectedSlotKeys;
    // One drawing unit per pixel, whatever the screen's density; only the
    // exposed part is drawn, into a buffer kept for the next paint.
    const QRect exposed = event->rect();
    if (buffer_.size() != exposed.size()) buffer_ = QImage(exposed.size(), QImage::Format_RGB32);
    drawTimelineStrip(buffer_, exposed.topLeft(), scene, audioRowPainter_, &labels_);
    QPainter painter(this);
    painter.drawImage(exposed.topLeft(), buffer_);
    // The band goes straight onto the widget, over the finished strip, in the same coordinates.
    // The half pixel inset keeps the 1 px outline inside the band.
    if (band_) {
        painter.setPen(QPen(theme::accent, 1));
        painter.setBrush(QColor(124, 58, 237, 40));
        painter.drawRect(band_->adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Sorts a left press by place: first the deleting double click, then the name column, then the
// ruler, audio row, bone rows, slot rows and the space below. The order matters, since the later
// tests rely on the earlier ones having returned.
void TimelineStrip::press(QPointF pos, Qt::KeyboardModifiers modifiers, bool secondOfDoubleClick) {
    const TimelineGeometry g = layoutNow();
    const auto& bones = stores_.skeleton.state().bones;
    const auto row = g.rowAt(pos.y());
    const bool onBoneRow = row && *row < static_cast<int>(bones.size());
    const auto slotRow = slotRowAt(g, pos.y());
    // Set before the early returns; key and band drags measure their travel from here.
    pressPos_ = pos;

    // The first click of the pair has already run as an ordinary press. If the second finds no key
    // under it, it goes on below as an ordinary press too.
    if (secondOfDoubleClick) {
        const auto key = keyframeAt(g, bones, stores_.animation.state().keyframes, pos.x(), pos.y());
        if (key) {
            deleteKeyframeShown(stores_, *key);
            return;
        }
        if (const auto swap = slotKeyAtPoint(pos)) {
            deleteSlotKeyShown(stores_, *swap);
            return;
        }
    }

    // Presses on names pick keys but leave drag_ alone, so moving on from a name drags nothing.
    if (pos.x() < timeline::kLabelWidth) {
        if (onBoneRow) pressName(*row, modifiers);
        if (slotRow) pressSlotName(*slotRow, modifiers);
        return;
    }
    if (pos.y() <= timeline::kRulerHeight) {
        stores_.editor.selectBone(std::nullopt);
        // Set before showFrame(), because followPlayhead() skips its reveal only while drag_ is
        // Playhead; otherwise scrubbing near an edge could page the view under the pointer.
        drag_ = Drag::Playhead;
        showFrame(stores_, g.frameAt(pos.x()));
    } else if (g.inAudioRow(pos.y())) {
        drag_ = Drag::AudioOffset;
        setPreviewAudioOffset(stores_, g.frameAt(pos.x()));
    } else if (onBoneRow) {
        // A key under the pointer takes the press; elsewhere in the row a band starts, which ends
        // as a plain click if the pointer hardly moves.
        if (const auto key = keyframeAt(g, bones, stores_.animation.state().keyframes, pos.x(), pos.y())) {
            pressKey(*key, modifiers);
        } else {
            startBand(modifiers, bones[static_cast<std::size_t>(*row)].id);
        }
    } else if (slotRow) {
        if (const auto swap = slotKeyAtPoint(pos)) {
            pressSlotKey(*swap, modifiers);
        } else {
            startBand(modifiers, std::nullopt);
        }
    } else {
        // Below the last row: the playhead, as in the ruler.
        drag_ = Drag::Playhead;
        showFrame(stores_, g.frameAt(pos.x()));
    }
    // The cursor depends on drag_, which may have just changed.
    updateCursor();
}

// Prepares a band without showing one. bandBase_ and bandSlotBase_ hold the keys that stay picked
// whatever the band covers: the current selection with a modifier, nothing without.
void TimelineStrip::startBand(Qt::KeyboardModifiers modifiers, std::optional<BoneId> rowBone) {
    if (addsToSelection(modifiers)) {
        bandBase_ = stores_.editor.state().selectedKeys;
        bandSlotBase_ = stores_.editor.state().selectedSlotKeys;
    } else {
        // A bone's row picks its bone; a slot row only drops the picked keys.
        if (rowBone) {
            stores_.editor.selectBone(*rowBone);
        } else {
            stores_.editor.selectKeys({}, {});
        }
        bandBase_.clear();
        bandSlotBase_.clear();
    }
    drag_ = Drag::Band;
    // Until updateBand() sets this, finishDrag() treats the gesture as a click.
    bandMoved_ = false;
}

void TimelineStrip::pressKey(const KeyframeRef& key, Qt::KeyboardModifiers modifiers) {
    KeySelection keys = stores_.editor.state().selectedKeys;
    if (addsToSelection(modifiers)) {
        // erase() returns how many it removed, so 0 means the key was not picked and is added.
        if (!keys.erase(key)) keys.insert(key);
        stores_.editor.selectKeys(std::move(keys));
        return;  // a toggle, no drag
    }
    // Pressing a key that is already picked keeps the whole selection, so a drag moves all of it;
    // pressing another key makes it the only one.
    if (!keys.contains(key)) {
        stores_.editor.selectBone(key.bone);
        keys = KeySelection{key};
    }
    stores_.editor.selectKeys(std::move(keys));
    // The pressed key's pose is shown, as a click on its frame would.
    showFrame(stores_, key.frame);
    drag_ = Drag::Keys;
    // The keys are drawn unmoved until the pointer has travelled far enough to round to a whole
    // frame.
    keyShift_ = 0;
}

void TimelineStrip::pressSlotKey(const SlotKeyRef& key, Qt::KeyboardModifiers modifiers) {
    SlotKeySelection keys = stores_.editor.state().selectedSlotKeys;
    if (addsToSelection(modifiers)) {
        if (!keys.erase(key)) keys.insert(key);
        stores_.editor.selectSlotKeys(std::move(keys));
        return;
    }
    // A swap that is already picked leaves both selections as they are, so bone keys and swaps
    // picked together are dragged together. Any other swap replaces them both.
    if (!keys.contains(key)) stores_.editor.selectKeys({}, SlotKeySelection{key});
    // The swap is shown, as a click on its frame would.
    showFrame(stores_, key.frame);
    drag_ = Drag::Keys;
    keyShift_ = 0;
}

// Picks every key of the slot's row. A modifier adds them to the swaps already picked and does not
// toggle, so pressing the name twice keeps them.
void TimelineStrip::pressSlotName(int slotRow, Qt::KeyboardModifiers modifiers) {
    const std::vector<TimelineSlotRow> rows = slotRows();
    // The index comes from the pointer's height, so it is checked against the rows before use.
    if (slotRow >= static_cast<int>(rows.size())) return;
    const SlotId slot = rows[static_cast<std::size_t>(slotRow)].slot;
    SlotKeySelection keys;
    const auto& table = stores_.animation.state().slotKeys;
    if (const auto entry = table.find(slot); entry != table.end()) {
        // The end is only a hint for the place: frames come in order, so each new key belongs
        // there.
        for (const auto& [frame, attachment] : entry->second) keys.insert(keys.end(), SlotKeyRef{slot, frame});
    }
    if (addsToSelection(modifiers)) {
        const SlotKeySelection& before = stores_.editor.state().selectedSlotKeys;
        keys.insert(before.begin(), before.end());
        stores_.editor.selectSlotKeys(std::move(keys));
    } else {
        stores_.editor.selectKeys({}, std::move(keys));
    }
}

// `row` must be a valid bone index; press() checks that before calling.
void TimelineStrip::pressName(int row, Qt::KeyboardModifiers modifiers) {
    const BoneId bone = stores_.skeleton.state().bones[static_cast<std::size_t>(row)].id;
    KeySelection keys = keysOfBone(stores_.animation, bone);
    if (addsToSelection(modifiers)) {
        const KeySelection& before = stores_.editor.state().selectedKeys;
        // Only adds to the picked keys; the bone selection changes on a plain press alone.
        keys.insert(before.begin(), before.end());
    } else {
        stores_.editor.selectBone(bone);
    }
    stores_.editor.selectKeys(std::move(keys));
}

// Whole frames the picked keys are dragged by, taken from the total travel since the press, so
// rounding does not build up from move to move. At 10 px per frame, 26 px to the right gives 3.
int TimelineStrip::keyDragShift(QPointF pos) const {
    const TimelineGeometry g = layoutNow();
    const double frames = (pos.x() - pressPos_.x()) / g.frameWidth();
    const int shift = static_cast<int>(std::lround(frames));
    // Never before frame 0.
    int lowest = INT_MAX;
    for (const KeyRef& key : stores_.editor.state().selectedKeys) lowest = std::min(lowest, key.frame);
    for (const SlotKeyRef& key : stores_.editor.state().selectedSlotKeys) lowest = std::min(lowest, key.frame);
    // The earliest picked key sets the limit for all, which keeps their spacing: if it is at frame
    // 2, a drag 5 frames left gives -2. With nothing picked the shift is 0.
    return lowest == INT_MAX ? 0 : std::max(shift, -lowest);
}

void TimelineStrip::updateBand(QPointF pos) {
    // Once the threshold is passed bandMoved_ stays set, so drawing the band small again does not
    // turn it back into a click.
    if (!bandMoved_ && QLineF(pos, pressPos_).length() < kDragThreshold) return;
    bandMoved_ = true;
    const TimelineGeometry g = layoutNow();
    const QRectF band = QRectF(pressPos_, pos).normalized();
    // Each move starts again from the base, so keys the band no longer covers are dropped when it
    // shrinks.
    KeySelection keys = bandBase_;
    SlotKeySelection slotKeys = bandSlotBase_;
    const auto& bones = stores_.skeleton.state().bones;
    // The band may start above the rows, in which case its top is taken as the first row's top. If
    // no row is found there, the walk starts at row 0.
    const int first = std::max(0, g.rowAt(std::max(band.top(), g.rowTop(0))).value_or(0));
    for (int row = first; row < static_cast<int>(bones.size()) && g.rowTop(row) <= band.bottom(); ++row) {
        const double cy = g.rowCentre(row);
        // A row counts when the band reaches the height of its marks, half a diamond either side
        // of the centre; touching the row's edge is not enough.
        if (cy < band.top() - timeline::kDiamondSize / 2 || cy > band.bottom() + timeline::kDiamondSize / 2) continue;
        const BoneId bone = bones[static_cast<std::size_t>(row)].id;
        const BoneKeys* boneKeys = stores_.animation.state().keyframes.find(bone);
        if (!boneKeys) continue;
        // Rounded up to the first frame at or right of the band's left edge: 25 px into unscrolled
        // frames at 10 px each is 2.5, so frame 3. Starting there avoids walking the earlier keys.
        const int from = std::max(0, static_cast<int>(std::ceil((band.left() - timeline::kLabelWidth + g.scrollX) / g.frameWidth())));
        for (auto it = boneKeys->lower_bound(from); it != boneKeys->end() && g.frameX(it->first) <= band.right(); ++it) {
            keys.insert(KeyRef{bone, it->first});
        }
    }
    // The slot rows under the bones.
    const std::vector<TimelineSlotRow> rows = slotRows();
    const auto& table = stores_.animation.state().slotKeys;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        // Slot rows follow the bone rows in the geometry, hence the offset.
        const double cy = g.rowCentre(g.boneCount + i);
        if (cy < band.top() - timeline::kDiamondSize / 2 || cy > band.bottom() + timeline::kDiamondSize / 2) continue;
        const SlotId slot = rows[static_cast<std::size_t>(i)].slot;
        const auto entry = table.find(slot);
        if (entry == table.end()) continue;
        for (const auto& [frame, attachment] : entry->second) {
            const double x = g.frameX(frame);
            // Measured at the mark's centre, as for the bone keys.
            if (x >= band.left() && x <= band.right()) slotKeys.insert(SlotKeyRef{slot, frame});
        }
    }
    // Both kinds of key are handed over in one call, so the selection reflects a single band
    // position.
    stores_.editor.selectKeys(std::move(keys), std::move(slotKeys));
    band_ = band;
    update();
}

// Commits whatever drag is running; with none it only clears the band and repaints. endDrag()
// comes last because the tests here still read drag_.
void TimelineStrip::finishDrag(QPointF pos) {
    if (drag_ == Drag::Keys) {
        const int shift = keyShift_;
        // Cleared before the keys move: a repaint with the old shift would draw the moved keys
        // shifted a second time.
        keyShift_ = 0;
        if (shift != 0) {
            const EditorFields& e = stores_.editor.state();
            PickedKeys moved = movePickedKeys(stores_, {e.selectedKeys, e.selectedSlotKeys}, shift);
            // The picked keys are named by their frames, so after the move the selection is
            // replaced by the references that movePickedKeys() returned.
            stores_.editor.selectKeys(std::move(moved.keys), std::move(moved.slotKeys));
        }
    } else if (drag_ == Drag::Band && !bandMoved_) {
        // A plain click in a row moves the playhead there.
        showFrame(stores_, layoutNow().frameAt(pos.x()));
    }
    band_.reset();
    update();
    endDrag();
}

void TimelineStrip::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    press(event->position(), event->modifiers(), false);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent(), so it must
// be able to start a drag as well.
void TimelineStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    press(event->position(), event->modifiers(), true);
}

void TimelineStrip::mouseMoveEvent(QMouseEvent* event) {
    // A release lost outside the window must not leave the playhead glued
    // to the pointer.
    if (drag_ != Drag::None && event->buttons() == Qt::NoButton) finishDrag(event->position());

    const QPointF pos = event->position();
    // A key drag changes only keyShift_, and repaints only when that changes by a whole frame; the
    // keys themselves move on release. It goes on outside the visible part, as the band does.
    if (drag_ == Drag::Keys) {
        const int shift = keyDragShift(pos);
        if (shift != keyShift_) {
            keyShift_ = shift;
            update();
        }
        return;
    }
    if (drag_ == Drag::Band) {
        updateBand(pos);
        return;
    }
    // Outside the visible part there is no hover, and playhead and audio offset drags hold their
    // last value until the pointer comes back.
    if (!isOverSurface(pos)) {
        trackPointer(std::nullopt);
        return;
    }
    trackPointer(pos);
    if (drag_ == Drag::Playhead) {
        showFrame(stores_, layoutNow().frameAt(pos.x()));
    } else if (drag_ == Drag::AudioOffset) {
        setPreviewAudioOffset(stores_, layoutNow().frameAt(pos.x()));
    }
}

void TimelineStrip::mouseReleaseEvent(QMouseEvent* event) {
    // The press grabbed the pointer, so releases anywhere arrive here.
    event->accept();
    finishDrag(event->position());
}

void TimelineStrip::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();  // no platform menu over the strip
    // A menu asked for from the keyboard has no key under a pointer to act on.
    if (event->reason() != QContextMenuEvent::Mouse) return;
    const QPointF pos = event->pos();
    const auto key = keyframeAt(layoutNow(), stores_.skeleton.state().bones, stores_.animation.state().keyframes,
                                pos.x(), pos.y());
    // A keyframe is tried before a swap, in the same order as in refreshHover() and the double
    // click.
    if (key) return openKeyMenu(*key, event->globalPos());
    if (const auto swap = slotKeyAtPoint(pos)) openSlotKeyMenu(*swap, event->globalPos());
}

// One menu, owned by the strip, serves both kinds of key. clear() deletes the actions it owns, so
// those made for an earlier key cannot run for this one.
QMenu* TimelineStrip::clearedKeyMenu() {
    if (!keyMenu_) {
        keyMenu_ = new QMenu(this);
        keyMenu_->setObjectName(QStringLiteral("keyMenu"));
    }
    keyMenu_->clear();
    return keyMenu_;
}

void TimelineStrip::openSlotKeyMenu(const SlotKeyRef& key, QPoint globalPos) {
    // popup() returns at once and the action runs later, so the key is captured by value.
    clearedKeyMenu()->addAction(tr("Delete Key"), this, [this, key] { deleteSlotKeyShown(stores_, key); });
    keyMenu_->popup(globalPos);
}

bool TimelineStrip::event(QEvent* event) {
    // An image swap names the attachment it shows.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto swap = slotKeyAtPoint(help->pos());
        if (!swap) {
            QToolTip::hideText();
            // Ignoring the event marks it as not used, while returning true still ends its
            // handling here.
            event->ignore();
            return true;
        }
        // at() finds both entries because slotKeyAtPoint() has just taken this key from the same
        // table.
        const auto& attachment = stores_.animation.state().slotKeys.at(swap->slot).at(swap->frame);
        const QString text = attachment
                                 ? tr("Frame %1: shows %2").arg(swap->frame).arg(QString::fromStdString(*attachment))
                                 : tr("Frame %1: hides the slot").arg(swap->frame);
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void TimelineStrip::openKeyMenu(const KeyframeRef& key, QPoint globalPos) {
    clearedKeyMenu()->addAction(tr("Delete Key"), this, [this, key] { deleteKeyframeShown(stores_, key); });
    keyMenu_->addSeparator();
    const BoneKeys* keys = stores_.animation.state().keyframes.find(key.bone);
    // If the key is not in the table, a default curve stands in for its own.
    const KeyCurve current = keys && keys->contains(key.frame) ? keys->at(key.frame).curve : KeyCurve{};
    struct Ease {
        QString text;
        KeyCurve curve;
    };
    // The usual presets: CSS's ease-in, ease-out and ease-in-out handles.
    const Ease eases[] = {
        {tr("Linear"), KeyCurve::linear()},
        {tr("Stepped"), KeyCurve::stepped()},
        {tr("Ease In"), KeyCurve::bezier(0.42, 0, 1, 1)},
        {tr("Ease Out"), KeyCurve::bezier(0, 0, 0.58, 1)},
        {tr("Ease In-Out"), KeyCurve::bezier(0.42, 0, 0.58, 1)},
    };
    bool preset = false;
    for (const Ease& ease : eases) {
        // The curve is copied into the action because eases is gone by the time the menu is used.
        QAction* action = keyMenu_->addAction(ease.text, this, [this, key, curve = ease.curve] {
            setKeyEase(stores_, key.bone, key.frame, curve);
        });
        action->setCheckable(true);
        action->setChecked(ease.curve == current);
        // Remembers whether any preset equals the key's curve; if none does, the custom entry gets
        // the check mark below.
        preset = preset || ease.curve == current;
    }
    QAction* custom = keyMenu_->addAction(tr("Custom…"), this, [this, key, current] {
        CurveEditorDialog dialog(current, this);
        // exec() waits for the dialog to close, and the key's curve is left alone unless the
        // dialog was accepted.
        if (dialog.exec() == QDialog::Accepted) setKeyEase(stores_, key.bone, key.frame, dialog.curve());
    });
    custom->setCheckable(true);
    custom->setChecked(!preset);
    keyMenu_->popup(globalPos);
}

void TimelineStrip::leaveEvent(QEvent* event) {
    // A keyframe the pointer has left is no longer the deletion keys' target.
    trackPointer(std::nullopt);
    QWidget::leaveEvent(event);
}

void TimelineStrip::moveEvent(QMoveEvent* event) {
    // Scrolling moves the surface under a resting pointer.
    if (pointer_) {
        // Scrolling brings no mouse move, so the position is asked for afresh; the one in pointer_
        // belongs to the surface's old place.
        const QPointF pos = mapFromGlobal(QCursor::pos());
        trackPointer(isOverSurface(pos) ? std::optional<QPointF>(pos) : std::nullopt);
    }
    QWidget::moveEvent(event);
}

// Drops the drag state without committing anything; finishDrag() does that first.
void TimelineStrip::endDrag() {
    if (drag_ == Drag::None) return;
    drag_ = Drag::None;
    keyShift_ = 0;
    band_.reset();
    updateCursor();
}

bool TimelineStrip::isOverSurface(QPointF pos) const {
    // Only the part the scroll area shows is under the pointer.
    QRectF visible(rect());
    // Cuts the strip's rectangle down to the parent's, mapped into strip coordinates. With the
    // strip scrolled down by 50 px, the visible part starts at y = 50.
    if (const QWidget* port = parentWidget()) visible &= QRectF(mapFrom(port, QPoint(0, 0)), QSizeF(port->size()));
    return visible.contains(pos);
}

void TimelineStrip::trackPointer(std::optional<QPointF> pos) {
    pointer_ = pos;
    refreshHover();
}

// Finds the key under the last known pointer position again. Call it after any change to the keys,
// rows, zoom or scroll, or the deletion keys would act on a key that is no longer there.
void TimelineStrip::refreshHover() {
    std::optional<KeyframeRef> hovered;
    std::optional<SlotKeyRef> hoveredSwap;
    if (pointer_) {
        hovered = keyframeAt(layoutNow(), stores_.skeleton.state().bones, stores_.animation.state().keyframes,
                             pointer_->x(), pointer_->y());
        // Looked up only when there is no keyframe, so at most one of the two is set.
        if (!hovered) hoveredSwap = slotKeyAtPoint(*pointer_);
    }
    if (hovered == hovered_ && hoveredSwap == hoveredSlotKey_) return;
    hovered_ = hovered;
    hoveredSlotKey_ = hoveredSwap;
    updateCursor();
}

void TimelineStrip::updateCursor() {
    // A key or audio offset drag outranks the hover, so the closed hand stays even when the
    // pointer leaves the key.
    const Qt::CursorShape shape = drag_ == Drag::AudioOffset || drag_ == Drag::Keys ? Qt::ClosedHandCursor
                                  : hovered_ || hoveredSlotKey_ ? Qt::PointingHandCursor
                                                              : Qt::ArrowCursor;
    if (cursor().shape() != shape) setCursor(shape);
}

bool TimelineStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        handleDeletionKey(watched, event);
    }
    return QWidget::eventFilter(watched, event);  // the key goes on to its receiver
}

// Returns true only if it deleted something; eventFilter() passes the event on either way.
bool TimelineStrip::handleDeletionKey(QObject* watched, QEvent* event) {
    const auto* target = qobject_cast<QWidget*>(watched);
    // The application filter also sees events for objects that are not widgets and for other
    // windows; those are left alone.
    if (!target || target->window() != window()) return false;
    // A key event passes the application filter once for every widget it
    // propagates through; act only where it is first delivered.
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget in this window, the window itself is taken as the first receiver.
    const QWidget* first = focus && focus->window() == window() ? focus : window();
    if (target != first) return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isDeletionKey(key)) return false;
    // The shortcut check comes first and may be the only event a press
    // produces (a shortcut takes the press); the press after it is the same key.
    if (event->type() == QEvent::ShortcutOverride) {
        // Set even if a test below declines the key, so the press that follows is skipped as well.
        // That press clears the flag, and a later press without a shortcut check acts again.
        deletionKeyOverridden_ = true;
    } else if (std::exchange(deletionKeyOverridden_, false)) {
        return false;
    }
    if (isTextInput(focus)) return false;
    // Picked keys go with x and X; Delete reaches them through the editor's
    // delete command.
    const KeySelection& picked = stores_.editor.state().selectedKeys;
    const SlotKeySelection& pickedSwaps = stores_.editor.state().selectedSlotKeys;
    if (!picked.empty() || !pickedSwaps.empty()) {
        if (key->key() == Qt::Key_Delete) return false;
        // Copied first: picked and pickedSwaps refer to the editor store's own state, which may
        // change while the keys are being deleted.
        const KeySelection doomed = picked;
        const SlotKeySelection doomedSwaps = pickedSwaps;
        deletePickedKeys(stores_, doomed, doomedSwaps);
        stores_.editor.selectKeys({}, {});
        return true;
    }
    if (hoveredSlotKey_) {
        // Copied because the deletion makes the animation store report a change, and
        // refreshHover() then overwrites hoveredSlotKey_.
        const SlotKeyRef doomed = *hoveredSlotKey_;
        deleteSlotKeyShown(stores_, doomed);
        return true;
    }
    if (!hovered_) return false;
    // Copied for the same reason as the swap above.
    const KeyframeRef doomed = *hovered_;
    deleteKeyframeShown(stores_, doomed);
    return true;
}

}  // namespace rigwell
