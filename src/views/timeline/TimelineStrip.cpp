#include "views/timeline/TimelineStrip.h"

#include "model/Events.h"
#include "model/Sequences.h"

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
#include "views/timeline/EasePresets.h"
#include "views/widgets/Theme.h"
#include "views/timeline/TimelinePainter.h"
#include "model/KeyEditing.h"
#include "model/Playback.h"
#include "model/TimelineEditing.h"

namespace rigwell {

namespace {

// What a key of a colour or draw-order row holds, for its tooltip.
QString keyDescription(const Stores& stores, TrackKind kind, const Key& key) {
    const TrackKindInfo& info = trackKind(kind);
    if (kind == TrackKind::MeshDeform)
        return QStringLiteral("deform: %1 vertex offsets").arg(key.value.list().size() / 2);
    if (info.listed) {
        QStringList names;
        for (const double id : key.value.list()) {
            const Slot* slot = stores.slots.findSlot(static_cast<SlotId>(id));
            names << (slot ? QString::fromStdString(slot->name) : QStringLiteral("slot %1").arg(id));
        }
        return QStringLiteral("draw order, back to front: %1").arg(names.join(QStringLiteral(", ")));
    }
    // The components by member: r g b [a] [r2 g2 b2], or a alone.
    const auto component = [&](std::string_view member) {
        for (int i = 0; i < info.components; ++i)
            if (info.members[static_cast<std::size_t>(i)] == member) return std::optional(key.value[i]);
        return std::optional<double>();
    };
    const auto r = component("r");
    if (!r) return QStringLiteral("alpha %1").arg(component("a").value_or(1), 0, 'f', 2);
    const auto a = component("a");
    const Rgba light{*r, *component("g"), *component("b"), a.value_or(1)};
    QString text = QStringLiteral("colour %1").arg(QString::fromStdString(hexColor(light, a.has_value())));
    if (const auto r2 = component("r2"))
        text += QStringLiteral(", dark %1")
                    .arg(QString::fromStdString(hexColor(Rgba{*r2, *component("g2"), *component("b2"), 1}, false)));
    return text;
}

// What a constraint's key holds, member by member ("mix 0.5, softness 0, ...").
QString constraintKeyText(TrackKind kind, int frame, const Key& key) {
    const TrackKindInfo& info = trackKind(kind);
    QStringList parts;
    for (int i = 0; i < info.components; ++i) {
        const std::string_view member = info.members[static_cast<std::size_t>(i)];
        parts << QStringLiteral("%1 %2")
                     .arg(QString::fromUtf8(member.data(), static_cast<int>(member.size())))
                     .arg(key.value[i]);
    }
    return QObject::tr("Frame %1: %2").arg(frame).arg(parts.join(QStringLiteral(", ")));
}

// Pointer travel that turns a press into a drag.
constexpr double kDragThreshold = 4;

// Any one of the three is enough.
bool addsToSelection(Qt::KeyboardModifiers modifiers) {
    return modifiers.testAnyFlags(Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
}

// Deletes the keys behind a mark, as one step named after what they are.
void deleteMarkShown(Stores& stores, const TimelineRow& row, int frame) {
    switch (row.kind) {
        case TimelineRow::Kind::Bone: deleteKeyframe(stores, row.target, frame); break;
        case TimelineRow::Kind::Slot:
            if (row.property == TrackKind::SlotAttachment) {
                removeSlotKey(stores, row.target, frame);
                break;
            }
            [[fallthrough]];  // a colour or the draw order: its one key
        case TimelineRow::Kind::Group: return;  // a heading holds no keys
        case TimelineRow::Kind::Mesh:
        case TimelineRow::Kind::Constraint:
        case TimelineRow::Kind::Property:
            deleteKeys(stores, rowKeysAt(row, stores.animation.state().tracks, frame));
            break;
    }
    // Deleted keys leave the picked ones.
    KeySelection picked = stores.editor.state().selectedKeys;
    if (std::erase_if(picked, [&](const KeyRef& key) { return !existingKeys(stores.animation, {key}).size(); }) > 0)
        stores.editor.selectKeys(std::move(picked));
}

// What an event or sequence key holds, for its tooltip.
QString lookKeyText(const Stores& stores, TrackKind kind, int frame, const Key& key) {
    if (kind == TrackKind::Event) {
        const FiredEvent e = firedEvent(frame, key, stores.animation.state().events);
        return QObject::tr("Frame %1: event %2 (int %3, float %4, \"%5\")")
            .arg(frame)
            .arg(QString::fromStdString(e.name.empty() ? std::string("?") : e.name))
            .arg(e.intValue)
            .arg(e.floatValue)
            .arg(QString::fromStdString(e.text));
    }
    return QObject::tr("Frame %1: %2 from image %3, %4 frames each")
        .arg(frame)
        .arg(QString::fromUtf8(sequenceModeWord(static_cast<int>(std::lround(key.value[0]))).data()))
        .arg(static_cast<int>(std::lround(key.value[1])))
        .arg(key.value[2]);
}

// Whether the row's target is a bone, which picking the row selects.
bool ownsBone(const TimelineRow& row) {
    return row.kind == TimelineRow::Kind::Bone || row.kind == TimelineRow::Kind::Property;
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

TimelineStrip::TimelineStrip(Stores& stores, QWidget* parent)
    : QWidget(parent), stores_(stores), labels_(theme::monoFont(theme::kFontSmall)) {
    setObjectName(QStringLiteral("timelineSurface"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setCursor(Qt::ArrowCursor);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    skeletonSubscription_ = stores_.skeleton.subscribe([this] {
        // A bone that is gone takes its expansion along.
        std::erase_if(expanded_, [this](BoneId id) { return !stores_.skeleton.findBone(id); });
        refitHeight();
        refreshHover();
        update();
    });
    animationSubscription_ = stores_.animation.subscribe([this](ChangeMask changed) {
        // Slot rows come and go with the current animation's swap keys, a
        // Length row with its bone's length keys.
        if (changed & AnimationChange::Animations) keepViewOfAnimation();
        if (changed & (AnimationChange::Keys | AnimationChange::SlotKeys | AnimationChange::Animations)) refitHeight();
        clampScroll();
        followPlayhead();
        refreshHover();
        update();
    });
    editorSubscription_ = stores_.editor.subscribe([this] { update(); });
    slotsSubscription_ = stores_.slots.subscribe([this] {
        refitHeight();
        refreshHover();
        update();
    });

    viewedAnimation_ = currentAnimationName();
    viewedIndex_ = stores_.animation.state().current;
    generation_ = stores_.documentGeneration;
    // The deletion keys work wherever the keyboard focus is in the window.
    qApp->installEventFilter(this);
    fitWidth(width());
}

TimelineStrip::~TimelineStrip() { qApp->removeEventFilter(this); }

TimelineGeometry TimelineStrip::layoutNow() const {
    int boneRows = 0;
    const std::vector<TimelineRow> all = rows(&boneRows);
    return TimelineGeometry{static_cast<double>(width()),
                            stores_.animation.state().duration,
                            audioLane_.enabled,
                            boneRows,
                            zoom_,
                            scrollX_,
                            static_cast<int>(all.size()) - boneRows,
                            pinnedTop()};
}

double TimelineStrip::pinnedTop() const {
    // The surface scrolls up inside its area: the part in view starts here.
    return std::max(0, -y());
}

std::vector<TimelineRow> TimelineStrip::rows(int* boneRows) const {
    return timelineRows(stores_.skeleton.state().bones, stores_.slots.state().slots, stores_.animation.state().tracks,
                        expanded_, boneRows, collapsed_, stores_.skeleton.state().ikConstraints);
}

std::vector<TimelineRow> TimelineStrip::slotRows() const {
    int boneRows = 0;
    std::vector<TimelineRow> all = rows(&boneRows);
    all.erase(all.begin(), all.begin() + boneRows);
    return all;
}

std::optional<TimelineMark> TimelineStrip::markAtPoint(QPointF pos) const {
    return markAt(layoutNow(), rows(), stores_.animation.state().tracks, pos.x(), pos.y());
}

std::optional<TimelineRow> TimelineStrip::rowOf(const std::optional<TimelineMark>& mark) const {
    if (!mark) return std::nullopt;
    const std::vector<TimelineRow> all = rows();
    if (mark->row >= static_cast<int>(all.size())) return std::nullopt;
    return all[static_cast<std::size_t>(mark->row)];
}

std::optional<KeySelection> TimelineStrip::hoveredKeys() const {
    const auto row = rowOf(hovered_);
    if (!row) return std::nullopt;
    return rowKeysAt(*row, stores_.animation.state().tracks, hovered_->frame);
}

bool TimelineStrip::isExpanded(BoneId bone) const { return expanded_.contains(bone); }

void TimelineStrip::setExpanded(BoneId bone, bool expanded) {
    if (expanded ? !expanded_.insert(bone).second : expanded_.erase(bone) == 0) return;
    refitHeight();
    refreshHover();
    update();
}

void TimelineStrip::setCollapsedBones(std::set<BoneId> collapsed) {
    if (collapsed == collapsed_) return;
    collapsed_ = std::move(collapsed);
    refitHeight();
    refreshHover();
    update();
}

std::string TimelineStrip::currentAnimationName() const {
    const AnimationFields& a = stores_.animation.state();
    if (a.current < 0 || a.current >= static_cast<int>(a.animations.size())) return {};
    return a.animations[static_cast<std::size_t>(a.current)].name;
}

void TimelineStrip::keepViewOfAnimation() {
    // Each animation keeps the zoom and scroll it was left at, by its name
    // (names are unique): one first seen is shown whole.
    const AnimationFields& a = stores_.animation.state();
    const std::string name = currentAnimationName();
    if (stores_.documentGeneration != generation_) {
        // Another document: its animations start shown whole.
        generation_ = stores_.documentGeneration;
        views_.clear();
        viewedAnimation_ = name;
        viewedIndex_ = a.current;
        zoom_ = 0;
        scrollX_ = 0;
        shownFrame_ = a.frame;
        return;
    }
    if (name == viewedAnimation_) {
        viewedIndex_ = a.current;
        return;
    }
    const bool renamed = a.current == viewedIndex_ &&
                         std::none_of(a.animations.begin(), a.animations.end(),
                                      [this](const Animation& each) { return each.name == viewedAnimation_; });
    if (!renamed) views_[viewedAnimation_] = {zoom_, scrollX_};
    // Animations that are gone take their views along.
    std::erase_if(views_, [&a](const auto& entry) {
        return std::none_of(a.animations.begin(), a.animations.end(),
                            [&](const Animation& each) { return each.name == entry.first; });
    });
    viewedAnimation_ = name;
    viewedIndex_ = a.current;
    if (renamed) return;  // the same animation under its new name: the view stays
    const auto found = views_.find(name);
    zoom_ = found == views_.end() ? 0 : found->second.zoom;
    scrollX_ = found == views_.end() ? 0 : found->second.scrollX;
    // The view comes back as it was left, wherever the playhead is.
    shownFrame_ = a.frame;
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

void TimelineStrip::setZoom(double pixelsPerFrame, double anchorX) {
    const TimelineGeometry before = layoutNow();
    const double frameUnder = (anchorX - timeline::kFramesLeft + scrollX_) / before.frameWidth();
    zoom_ = std::clamp(pixelsPerFrame, before.minZoom(), timeline::kMaxFrameWidth);
    scrollX_ = frameUnder * zoom_ - (anchorX - timeline::kFramesLeft);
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

void TimelineStrip::revealFrame(int frame) {
    const TimelineGeometry g = layoutNow();
    const double x = g.frameX(frame);
    const double margin = std::min(g.visibleFramesWidth() / 4, 40.0);
    if (x < timeline::kFramesLeft) {
        setScrollX(scrollX_ - (timeline::kFramesLeft - x) - margin);
    } else if (x > width() - timeline::kEndMargin) {
        // A page on, so playback moves the view in steps, not every frame.
        setScrollX(scrollX_ + (x - timeline::kFramesLeft) - margin);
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
    int boneRows = 0;
    const std::vector<TimelineRow> shown = rows(&boneRows);
    TimelineScene scene{s.bones,         s.skins,          a.tracks,    shown,     boneRows,
                        a.frame,         a.duration,       e.selectedBoneId, e.selectedBoneIds, audioLane_,
                        double(width()), double(height()), zoom_,       scrollX_,  &e.selectedKeys,
                        keyShift_,       &expanded_,       pinnedTop(),      &a.events};
    // One drawing unit per pixel, whatever the screen's density; only the
    // exposed part is drawn, into a buffer kept for the next paint.
    const QRect exposed = event->rect();
    if (buffer_.size() != exposed.size()) buffer_ = QImage(exposed.size(), QImage::Format_RGB32);
    drawTimelineStrip(buffer_, exposed.topLeft(), scene, audioRowPainter_, &labels_);
    QPainter painter(this);
    painter.drawImage(exposed.topLeft(), buffer_);
    if (band_) {
        painter.setPen(QPen(theme::accent, 1));
        painter.setBrush(QColor(124, 58, 237, 40));
        painter.drawRect(band_->adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void TimelineStrip::press(QPointF pos, Qt::KeyboardModifiers modifiers, bool secondOfDoubleClick) {
    const TimelineGeometry g = layoutNow();
    const std::vector<TimelineRow> all = rows();
    const auto rowIndex = g.rowAt(pos.y());
    const TimelineRow* row =
        rowIndex && *rowIndex < static_cast<int>(all.size()) ? &all[static_cast<std::size_t>(*rowIndex)] : nullptr;
    pressPos_ = pos;
    const auto mark = markAt(g, all, stores_.animation.state().tracks, pos.x(), pos.y());

    if (secondOfDoubleClick && mark) {
        deleteMarkShown(stores_, all[static_cast<std::size_t>(mark->row)], mark->frame);
        return;
    }

    if (pos.x() < timeline::kLabelWidth) {
        if (!row) return;
        // The control at the name column's right shows or hides the bone's property rows.
        if (row->kind == TimelineRow::Kind::Bone && pos.x() >= timeline::kLabelWidth - timeline::kExpanderWidth) {
            setExpanded(row->target, !isExpanded(row->target));
            return;
        }
        pressName(*row, modifiers);
        return;
    }
    if (g.inRuler(pos.y())) {
        // Scrubbing leaves the selection as it is.
        drag_ = Drag::Playhead;
        showFrame(stores_, g.frameAt(pos.x()));
    } else if (g.inAudioRow(pos.y())) {
        drag_ = Drag::AudioOffset;
        setPreviewAudioOffset(stores_, g.frameAt(pos.x()));
    } else if (row) {
        if (mark) {
            pressKey(*row, mark->frame, modifiers);
        } else {
            startBand(modifiers, ownsBone(*row) ? std::optional(row->target) : std::nullopt);
        }
    } else {
        // Below the last row: the playhead, as in the ruler.
        drag_ = Drag::Playhead;
        showFrame(stores_, g.frameAt(pos.x()));
    }
    updateCursor();
}

void TimelineStrip::startBand(Qt::KeyboardModifiers modifiers, std::optional<BoneId> rowBone) {
    if (addsToSelection(modifiers)) {
        bandBase_ = stores_.editor.state().selectedKeys;
    } else {
        // A bone's row picks its bone; a slot row only drops the picked keys.
        if (rowBone) {
            stores_.editor.selectBone(*rowBone);
        } else {
            stores_.editor.selectKeys({});
        }
        bandBase_.clear();
    }
    drag_ = Drag::Band;
    bandMoved_ = false;
}

void TimelineStrip::pressKey(const TimelineRow& row, int frame, Qt::KeyboardModifiers modifiers) {
    const KeySelection mark = rowKeysAt(row, stores_.animation.state().tracks, frame);
    KeySelection keys = stores_.editor.state().selectedKeys;
    const bool allPicked = std::includes(keys.begin(), keys.end(), mark.begin(), mark.end());
    if (addsToSelection(modifiers)) {
        // A toggle, no drag: a mark whose keys are all picked drops them.
        if (allPicked) {
            for (const KeyRef& key : mark) keys.erase(key);
        } else {
            keys.insert(mark.begin(), mark.end());
        }
        stores_.editor.selectKeys(std::move(keys));
        return;
    }
    if (!allPicked) {
        if (ownsBone(row)) stores_.editor.selectBone(row.target);
        keys = mark;
    }
    stores_.editor.selectKeys(std::move(keys));
    // The pressed key's pose is shown, as a click on its frame would.
    showFrame(stores_, frame);
    drag_ = Drag::Keys;
    keyShift_ = 0;
}

void TimelineStrip::pressName(const TimelineRow& row, Qt::KeyboardModifiers modifiers) {
    KeySelection keys = rowKeys(row, stores_.animation.state().tracks);
    if (addsToSelection(modifiers)) {
        const KeySelection& before = stores_.editor.state().selectedKeys;
        keys.insert(before.begin(), before.end());
    } else if (ownsBone(row)) {
        stores_.editor.selectBone(row.target);
    }
    stores_.editor.selectKeys(std::move(keys));
}

int TimelineStrip::keyDragShift(QPointF pos) const {
    const TimelineGeometry g = layoutNow();
    const double frames = (pos.x() - pressPos_.x()) / g.frameWidth();
    const KeySelection& picked = stores_.editor.state().selectedKeys;
    if (picked.empty() || !std::isfinite(frames)) return 0;
    // As far as the keys can go: never before frame 0.
    return feasibleShift(picked, static_cast<int>(std::clamp(std::round(frames), double(INT_MIN), double(INT_MAX))));
}

void TimelineStrip::updateBand(QPointF pos) {
    if (!bandMoved_ && QLineF(pos, pressPos_).length() < kDragThreshold) return;
    bandMoved_ = true;
    const TimelineGeometry g = layoutNow();
    const QRectF band = QRectF(pressPos_, pos).normalized();
    KeySelection keys = bandBase_;
    const std::vector<TimelineRow> all = rows();
    const Tracks& tracks = stores_.animation.state().tracks;
    const int first = std::max(0, g.rowAt(std::max(band.top(), g.rowTop(0))).value_or(0));
    for (int i = first; i < static_cast<int>(all.size()) && g.rowTop(i) <= band.bottom(); ++i) {
        const double cy = g.rowCentre(i);
        if (cy < band.top() - timeline::kDiamondSize / 2 || cy > band.bottom() + timeline::kDiamondSize / 2) continue;
        const TimelineRow& row = all[static_cast<std::size_t>(i)];
        for (const int frame : rowFrames(row, tracks)) {
            const double x = g.frameX(frame);
            if (x > band.right()) break;
            if (x >= band.left()) keys.merge(rowKeysAt(row, tracks, frame));
        }
    }
    stores_.editor.selectKeys(std::move(keys));
    band_ = band;
    update();
}

void TimelineStrip::finishDrag(QPointF pos) {
    if (drag_ == Drag::Keys) {
        const int shift = keyShift_;
        keyShift_ = 0;
        if (shift != 0) {
            const KeySelection picked = stores_.editor.state().selectedKeys;
            stores_.editor.selectKeys(moveKeys(stores_, picked, shift));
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
    if (event->reason() != QContextMenuEvent::Mouse) return;
    const auto mark = markAtPoint(event->pos());
    if (const auto row = rowOf(mark)) openKeyMenu(*row, mark->frame, event->globalPos());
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

bool TimelineStrip::event(QEvent* event) {
    // An image swap names the attachment it shows.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto mark = markAtPoint(help->pos());
        const auto row = rowOf(mark);
        if (row && row->kind == TimelineRow::Kind::Constraint) {
            if (const Key* key = rowKeyAt(*row, stores_.animation.state().tracks, mark->frame)) {
                QToolTip::showText(help->globalPos(), constraintKeyText(row->property, mark->frame, *key), this);
                return true;
            }
        }
        if (!row || row->kind != TimelineRow::Kind::Slot) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const Key* key = rowKeyAt(*row, stores_.animation.state().tracks, mark->frame);
        if (!key) return QWidget::event(event);
        if (row->property == TrackKind::Event || row->property == TrackKind::SlotSequence) {
            QToolTip::showText(help->globalPos(), lookKeyText(stores_, row->property, mark->frame, *key), this);
            return true;
        }
        if (!trackKind(row->property).named) {
            QToolTip::showText(help->globalPos(),
                               tr("Frame %1: %2").arg(mark->frame).arg(keyDescription(stores_, row->property, *key)),
                               this);
            return true;
        }
        const auto& attachment = key->value.name;
        const QString text = attachment
                                 ? tr("Frame %1: shows %2").arg(mark->frame).arg(QString::fromStdString(*attachment))
                                 : tr("Frame %1: hides the slot").arg(mark->frame);
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void TimelineStrip::openKeyMenu(const TimelineRow& row, int frame, QPoint globalPos) {
    clearedKeyMenu()->addAction(tr("Delete Key"), this, [this, row, frame] { deleteMarkShown(stores_, row, frame); });
    // Image swaps and lengths hold until the next key: they have no ease.
    const std::vector<TrackId> tracks = rowTracks(row);
    const bool eased = std::any_of(tracks.begin(), tracks.end(), [&](const TrackId& track) {
        const TrackKeys* keys = stores_.animation.state().tracks.find(track);
        return trackKind(track.kind).curved && keys && keys->contains(frame);
    });
    if (!eased) {
        keyMenu_->popup(globalPos);
        return;
    }
    keyMenu_->addSeparator();
    const Key* key = rowKeyAt(row, stores_.animation.state().tracks, frame);
    const KeyCurve current = key ? key->curve(0) : KeyCurve{};
    const auto ease = [this, row, frame](const KeyCurve& curve) {
        setKeysEase(stores_, rowKeysAt(row, stores_.animation.state().tracks, frame), curve);
    };
    bool preset = false;
    for (const EasePreset& each : easePresets()) {
        QAction* action = keyMenu_->addAction(easePresetText(each), this, [ease, curve = each.curve] { ease(curve); });
        action->setCheckable(true);
        action->setChecked(each.curve == current);
        preset = preset || each.curve == current;
    }
    QAction* custom = keyMenu_->addAction(tr("Custom…"), this, [this, ease, current] {
        CurveEditorDialog dialog(current, this);
        if (dialog.exec() == QDialog::Accepted) ease(dialog.curve());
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
    // Scrolling the rows leaves the ruler and the audio row where they are:
    // drawn afresh at the top of the part in view.
    update();
    // Scrolling moves the surface under a resting pointer.
    if (pointer_) {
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

void TimelineStrip::refreshHover() {
    std::optional<TimelineMark> hovered;
    if (pointer_) hovered = markAtPoint(*pointer_);
    if (hovered == hovered_) return;
    hovered_ = hovered;
    updateCursor();
}

void TimelineStrip::updateCursor() {
    const Qt::CursorShape shape = drag_ == Drag::AudioOffset || drag_ == Drag::Keys ? Qt::ClosedHandCursor
                                  : hovered_ ? Qt::PointingHandCursor
                                                              : Qt::ArrowCursor;
    if (cursor().shape() != shape) setCursor(shape);
}

bool TimelineStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        handleDeletionKey(watched, event);
    }
    return QWidget::eventFilter(watched, event);  // the key goes on to its receiver
}

bool TimelineStrip::handleDeletionKey(QObject* watched, QEvent* event) {
    const auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != window()) return false;
    // A key event passes the application filter once for every widget it
    // propagates through; act only where it is first delivered.
    QWidget* focus = QApplication::focusWidget();
    const QWidget* first = focus && focus->window() == window() ? focus : window();
    if (target != first) return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isDeletionKey(key)) return false;
    // The shortcut check comes first and may be the only event a press
    // produces (a shortcut takes the press); the press after it is the same key.
    if (event->type() == QEvent::ShortcutOverride) {
        deletionKeyOverridden_ = true;
    } else if (std::exchange(deletionKeyOverridden_, false)) {
        return false;
    }
    if (isTextInput(focus)) return false;
    // Picked keys go with x and X; Delete reaches them through the editor's
    // delete command.
    const KeySelection& picked = stores_.editor.state().selectedKeys;
    if (!picked.empty()) {
        if (key->key() == Qt::Key_Delete) return false;
        const KeySelection doomed = picked;
        deleteKeys(stores_, doomed);
        stores_.editor.selectKeys({});
        return true;
    }
    const auto row = rowOf(hovered_);
    if (!row) return false;
    const int frame = hovered_->frame;
    deleteMarkShown(stores_, *row, frame);
    return true;
}

}  // namespace rigwell
