#include "views/timeline/TimelineStrip.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cmath>
#include <utility>

#include "model/Stores.h"
#include "views/widgets/Theme.h"
#include "views/timeline/TimelinePainter.h"
#include "model/Playback.h"
#include "model/TimelineEditing.h"

namespace rigwell {

namespace {

void deleteKeyframeShown(Stores& stores, const KeyframeRef& key) { deleteKeyframe(stores, key.bone, key.frame); }

// Keys typed into a text field are text, never a command.
bool isTextInput(const QWidget* widget) {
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
        refitHeight();
        refreshHover();
        update();
    });
    animationSubscription_ = stores_.animation.subscribe([this] {
        refreshHover();
        update();
    });
    editorSubscription_ = stores_.editor.subscribe([this] { update(); });

    // The deletion keys work wherever the keyboard focus is in the window.
    qApp->installEventFilter(this);
    fitWidth(width());
}

TimelineStrip::~TimelineStrip() { qApp->removeEventFilter(this); }

TimelineGeometry TimelineStrip::layoutNow() const {
    return TimelineGeometry{static_cast<double>(width()), stores_.animation.state().duration, audioLane_.enabled,
                            static_cast<int>(stores_.skeleton.state().bones.size())};
}

void TimelineStrip::fitWidth(int w) {
    TimelineGeometry g = layoutNow();
    g.width = w;
    resize(w, static_cast<int>(std::ceil(g.surfaceHeight())));
    update();
}

void TimelineStrip::refitHeight() {
    const int h = static_cast<int>(std::ceil(layoutNow().surfaceHeight()));
    if (h != height()) resize(width(), h);
}

void TimelineStrip::setAudioLane(AudioLaneInfo lane) {
    audioLane_ = std::move(lane);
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
    const TimelineScene scene{s.bones,          s.skins,          a.keyframes,        a.frame,
                              a.duration,       e.selectedBoneId, e.selectedBoneIds, audioLane_,
                              double(width()), double(height())};
    // One drawing unit per pixel, whatever the screen's density; only the
    // exposed part is drawn, into a buffer kept for the next paint.
    const QRect exposed = event->rect();
    if (buffer_.size() != exposed.size()) buffer_ = QImage(exposed.size(), QImage::Format_RGB32);
    drawTimelineStrip(buffer_, exposed.topLeft(), scene, audioRowPainter_, &labels_);
    QPainter(this).drawImage(exposed.topLeft(), buffer_);
}

void TimelineStrip::press(QPointF pos, bool secondOfDoubleClick) {
    const TimelineGeometry g = layoutNow();
    const auto& bones = stores_.skeleton.state().bones;
    if (const auto row = g.rowAt(pos.y()); row && *row < static_cast<int>(bones.size())) {
        stores_.editor.selectBone(bones[static_cast<std::size_t>(*row)].id);
    } else if (pos.y() <= timeline::kRulerHeight) {
        stores_.editor.selectBone(std::nullopt);
    }

    if (secondOfDoubleClick) {
        const auto key = keyframeAt(layoutNow(), stores_.skeleton.state().bones, stores_.animation.state().keyframes,
                                    pos.x(), pos.y());
        if (key) {
            deleteKeyframeShown(stores_, *key);
            return;
        }
    }

    if (pos.x() <= timeline::kLabelWidth) return;
    if (g.inAudioRow(pos.y())) {
        drag_ = Drag::AudioOffset;
        setPreviewAudioOffset(stores_, g.frameAt(pos.x()));
    } else {
        drag_ = Drag::Playhead;
        showFrame(stores_, g.frameAt(pos.x()));
    }
    updateCursor();
}

void TimelineStrip::mousePressEvent(QMouseEvent* event) {
    event->accept();
    press(event->position(), false);
}

void TimelineStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    press(event->position(), true);
}

void TimelineStrip::mouseMoveEvent(QMouseEvent* event) {
    // A release lost outside the window must not leave the playhead glued
    // to the pointer.
    if (drag_ != Drag::None && event->buttons() == Qt::NoButton) endDrag();

    const QPointF pos = event->position();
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
    endDrag();
}

void TimelineStrip::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();  // no platform menu over the strip
    if (event->reason() != QContextMenuEvent::Mouse) return;
    const QPointF pos = event->pos();
    const auto key = keyframeAt(layoutNow(), stores_.skeleton.state().bones, stores_.animation.state().keyframes,
                                pos.x(), pos.y());
    if (!key) return;
    deleteKeyframeShown(stores_, *key);
}

void TimelineStrip::leaveEvent(QEvent* event) {
    // A keyframe the pointer has left is no longer the deletion keys' target.
    trackPointer(std::nullopt);
    QWidget::leaveEvent(event);
}

void TimelineStrip::moveEvent(QMoveEvent* event) {
    // Scrolling moves the surface under a resting pointer.
    if (pointer_) {
        const QPointF pos = mapFromGlobal(QCursor::pos());
        trackPointer(isOverSurface(pos) ? std::optional<QPointF>(pos) : std::nullopt);
    }
    QWidget::moveEvent(event);
}

void TimelineStrip::endDrag() {
    if (drag_ == Drag::None) return;
    drag_ = Drag::None;
    updateCursor();
}

bool TimelineStrip::isOverSurface(QPointF pos) const {
    // Only the part the scroll area shows is under the pointer.
    QRectF visible(rect());
    if (const QWidget* port = parentWidget()) visible &= QRectF(mapFrom(port, QPoint(0, 0)), QSizeF(port->size()));
    return visible.contains(pos);
}

void TimelineStrip::trackPointer(std::optional<QPointF> pos) {
    pointer_ = pos;
    refreshHover();
}

void TimelineStrip::refreshHover() {
    std::optional<KeyframeRef> hovered;
    if (pointer_) {
        hovered = keyframeAt(layoutNow(), stores_.skeleton.state().bones, stores_.animation.state().keyframes,
                             pointer_->x(), pointer_->y());
    }
    if (hovered == hovered_) return;
    hovered_ = hovered;
    updateCursor();
}

void TimelineStrip::updateCursor() {
    const Qt::CursorShape shape = drag_ == Drag::AudioOffset ? Qt::ClosedHandCursor
                                  : hovered_                  ? Qt::PointingHandCursor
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
    if (isTextInput(focus) || !hovered_) return false;
    const KeyframeRef doomed = *hovered_;
    deleteKeyframeShown(stores_, doomed);
    return true;
}

}  // namespace rigwell
