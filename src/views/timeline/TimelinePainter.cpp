#include "views/timeline/TimelinePainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

#include "model/Events.h"
#include "model/Sequences.h"
#include "model/SkinLookup.h"
#include "render/SkinColor.h"
#include "views/widgets/Theme.h"
#include "views/timeline/TimelineDiamonds.h"
#include "views/timeline/TimelineGeometry.h"
#include "views/timeline/TimelineLabels.h"
#include "views/timeline/TimelineRows.h"

namespace rigwell {

namespace {

// A key of a colour row, filled with the colour it keys (alpha aside) and
// ringed in the mark's colour; a draw-order key, a filled square.
void drawLookMark(QPainter& p, TrackKind kind, const Key& key, const QRectF& mark, const QColor& ring, bool chosen) {
    const TrackKindInfo& info = trackKind(kind);
    QColor fill = ring;
    if (!info.listed && info.components >= 3) {
        const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
        fill = QColor::fromRgbF(static_cast<float>(unit(key.value[0])), static_cast<float>(unit(key.value[1])),
                                static_cast<float>(unit(key.value[2])));
    } else if (!info.listed) {  // alpha alone: grey as light as the alpha
        const auto v = static_cast<float>(std::clamp(key.value[0], 0.0, 1.0));
        fill = QColor::fromRgbF(v, v, v);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ring, chosen ? 2 : 1.25));
    p.setBrush(fill);
    if (info.glyph == KeyGlyph::Diamond) {
        const QPointF c = mark.center();
        const double h = mark.width() / 2 + 0.5;
        p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - h), QPointF(c.x() + h, c.y()), QPointF(c.x(), c.y() + h),
                                 QPointF(c.x() - h, c.y())}));
    } else {
        p.drawRect(mark);
    }
    p.restore();
}


using namespace timeline;

const QColor kTickMajor{255, 255, 255, 77};   // 0.3
const QColor kTickMid{255, 255, 255, 38};     // 0.15
const QColor kTickMinor{255, 255, 255, 13};   // 0.05
const QColor kTickNumber{255, 255, 255, 102};  // 0.4
const QColor kRowOdd{0x11, 0x11, 0x19};
const QColor kSelectedTint{124, 58, 237, 38};  // 0.15
const QColor kName{0x94, 0xa3, 0xb8};
const QColor kSelectedName{0xa8, 0x55, 0xf7};
const QColor kKeyframe{0xf5, 0x9e, 0x0b};
const QColor kSelectedKeyframe{0xff, 0xff, 0xff};
const QColor kRowLine{42, 42, 61, 128};  // 0.5
const QColor kSlotRow{0x10, 0x10, 0x17};
const QColor kSlotName{0x67, 0xc6, 0xd9};
const QColor kSlotKey = theme::accent2;
const QColor kSwapName{0x94, 0xa3, 0xb8};
const QColor kPropertyRow{0x0e, 0x0e, 0x15};
const QColor kPropertyName{0x64, 0x74, 0x8b};
const QColor kExpander{0x64, 0x74, 0x8b};

constexpr double kPropertyIndent = 12;

constexpr double kStripeWidth = 3;
constexpr double kNameX = 8;
constexpr double kNameBaseline = 18;
constexpr double kPlayheadHead = 6;
constexpr double kPlayheadHeadHeight = 10;
constexpr double kNumberReach = 80;  // wider than any frame number in 9 px type

// Names step right with their depth in the bone tree, up to a limit that
// leaves a deep chain's names room in the column.
double indent(const TimelineRow& row) { return 8.0 * std::min(row.depth, 6); }

// A 1 px line centred on its coordinate, as a stroke of width 1 would cover it.
void verticalLine(QPainter& p, double x, double y0, double y1, const QColor& colour) {
    p.fillRect(QRectF(x - 0.5, y0, 1, y1 - y0), colour);
}

void horizontalLine(QPainter& p, double y, double x0, double x1, const QColor& colour) {
    p.fillRect(QRectF(x0, y - 0.5, x1 - x0, 1), colour);
}

QColor stripeColour(const Bone& bone, const std::vector<Skin>& skins) {
    return skinColor(findSkin(skins, bone.skinId), theme::accent);
}

bool isSelected(const TimelineScene& scene, BoneId id) {
    if (scene.selectedBoneId == id) return true;
    return std::find(scene.selectedBoneIds.begin(), scene.selectedBoneIds.end(), id) != scene.selectedBoneIds.end();
}

// Frames between ticks: 1 while frames are at least a few pixels apart, else
// the smallest power of ten that keeps ticks apart, so a long timeline seen
// whole costs no more ticks than a short one.
int tickUnit(double frameWidth) {
    int unit = 1;
    while (unit * frameWidth < 5 && unit < 100'000'000) unit *= 10;
    return unit;
}

void drawRuler(QPainter& p, const TimelineScene& scene, const TimelineGeometry& g, const QRectF& exposed) {
    const double top = g.headerTop;
    p.fillRect(QRectF(0, top, kLabelWidth, kRulerHeight), theme::panel);
    p.fillRect(QRectF(kLabelWidth, top, scene.width - kLabelWidth, kRulerHeight), theme::panel2);
    if (exposed.top() > top + kRulerHeight || exposed.bottom() < top) return;

    const double f = g.frameWidth();
    const int unit = tickUnit(f);
    p.save();
    p.setClipRect(QRectF(kLabelWidth, top, scene.width - kLabelWidth, kRulerHeight), Qt::IntersectClip);
    const QFont font = theme::monoFont(theme::kFontTiny);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(kTickNumber);
    // Ticks past the right edge cannot show; stopping there keeps a huge
    // duration from costing a loop over every frame.
    const double right = std::min(scene.width, exposed.right()) + 0.5;
    // A number is written to the right of its tick (or left of it, at the
    // right edge) and may reach into the exposed area from a tick beside it.
    const double firstSeen = std::floor((exposed.left() - kNumberReach - kFramesLeft + g.scrollX) / f);
    const int first = firstSeen <= 0 ? 0 : static_cast<int>(std::min(firstSeen, 2e9)) / unit * unit;
    for (long long t = first; t <= scene.duration; t += unit) {
        const double x = g.frameX(static_cast<double>(t));
        if (x - 0.5 > right + kNumberReach) break;
        if (t % (10 * unit) == 0) {
            verticalLine(p, x, top, top + kRulerHeight, kTickMajor);
            // Numbers are written whole or not at all: one that would run
            // past the right edge goes left of its tick, one cut by the name
            // column is left out.
            const QString number = QString::number(t);
            const double w = metrics.horizontalAdvance(number);
            double at = x + 2;
            if (at + w > scene.width) at = x - 2 - w;
            if (at >= kLabelWidth && at + w <= scene.width) p.drawText(QPointF(at, top + 14), number);
        } else if (t % (5 * unit) == 0) {
            verticalLine(p, x, top + 6, top + kRulerHeight, kTickMid);
        } else {
            verticalLine(p, x, top + 12, top + kRulerHeight, kTickMinor);
        }
    }
    p.restore();
}

// Each row's diamonds are stamped straight after the row, while its pixels
// are still in the cache; rows do not overlap, so the result is the same as
// stamping them all at the end.

// Whether the mark at `frame` stands for picked keys, unpicked keys, or both.
struct MarkState {
    bool chosen = false;
    bool unchosen = false;
};

MarkState markState(const std::vector<TrackId>& tracks, const Tracks& all, const KeySelection* selected, int frame) {
    MarkState state;
    for (const TrackId& track : tracks) {
        const TrackKeys* keys = all.find(track);
        if (!keys || !keys->contains(frame)) continue;
        if (selected && selected->contains(KeyRef{track, frame})) {
            state.chosen = true;
        } else {
            state.unchosen = true;
        }
    }
    return state;
}

// A segment that is not linear shows as a line from its key to the next:
// solid for a curve, dashed for a hold.
void drawEasedSegments(QPainter& p, const TimelineRow& row, const std::vector<int>& frames, const Tracks& tracks,
                       const TimelineGeometry& g, double cy, double left, double right) {
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const Key* key = rowKeyAt(row, tracks, frames[i]);
        if (!key || key->curve(0).isLinear()) continue;
        // Scrolled frames' segments stay out of the name column.
        const double x0 = std::max(g.frameX(frames[i]), kLabelWidth);
        const double x1 = g.frameX(frames[i + 1]);
        if (x1 <= x0 || x1 < left || x0 > right) continue;
        const bool stepped = key->curve(0).kind == KeyCurve::Kind::Stepped;
        p.setPen(QPen(stepped ? theme::textDim : theme::accent2, 2, stepped ? Qt::DashLine : Qt::SolidLine));
        p.drawLine(QPointF(x0, cy), QPointF(x1, cy));
    }
}

// The control that shows or hides a bone's property rows: a small triangle
// at the right of the name column, pointing right (collapsed) or down.
void drawExpander(QPainter& p, double y, bool expanded, const QColor& colour) {
    // Left of the control's middle, clear of a frame-0 diamond reaching into the column.
    const double cx = kLabelWidth - kExpanderWidth / 2 - 3;
    const double cy = y + kRowHeight / 2;
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (expanded) {
        const QPointF down[] = {{cx - 3.5, cy - 2}, {cx + 3.5, cy - 2}, {cx, cy + 2.5}};
        p.drawPolygon(down, 3);
    } else {
        const QPointF right[] = {{cx - 2, cy - 3.5}, {cx - 2, cy + 3.5}, {cx + 2.5, cy}};
        p.drawPolygon(right, 3);
    }
    p.restore();
}

void drawRows(QPainter& p, QImage& surface, QPoint origin, const TimelineScene& scene, const TimelineGeometry& g,
              const QRectF& exposed, TimelineLabels& labels) {
    const int count = scene.boneRows;
    const int first = std::max(0, static_cast<int>(std::floor((exposed.top() - g.rowTop(0)) / kRowHeight)));
    const int last = std::min(count - 1, static_cast<int>(std::floor((exposed.bottom() - g.rowTop(0)) / kRowHeight)));
    if (first > last) return;

    const double f = g.frameWidth();
    const double reach = kDiamondSize * std::sqrt(2.0) / 2 + 1;  // corner plus its soft edge
    // Frames whose diamond can touch the exposed area.
    const double left = std::max(exposed.left(), 0.0) - reach;
    const double right = std::min(exposed.right(), scene.width) + reach;

    static const DiamondStamp stamp(kKeyframe, kDiamondSize);
    static const DiamondStamp selectedStamp(kSelectedKeyframe, kDiamondSize);
    // Frames stay out of the name column; frame 0's diamond lies clear of it.
    QRectF framesArea = exposed;
    framesArea.setLeft(std::max(exposed.left(), kLabelWidth));
    const QRect clip = framesArea.toAlignedRect().translated(-origin);
    std::vector<QPointF> diamonds;
    std::vector<QPointF> selectedDiamonds;

    p.setFont(labels.font());
    for (int i = first; i <= last; ++i) {
        const TimelineRow& row = scene.rows[static_cast<std::size_t>(i)];
        const Bone& bone = scene.bones[static_cast<std::size_t>(row.boneIndex)];
        const double y = g.rowTop(i);
        const QRectF rowRect(0, y, scene.width, kRowHeight);
        const bool selected = isSelected(scene, bone.id);
        if (row.kind == TimelineRow::Kind::Property) {
            p.fillRect(rowRect, kPropertyRow);
            p.setPen(selected ? kSelectedName : kPropertyName);
            p.drawStaticText(QPointF(kNameX + indent(row) + kPropertyIndent, y + kNameBaseline - labels.ascent()),
                             labels.layout(QString::fromUtf8(trackKind(row.property).label.data(),
                                                             static_cast<int>(trackKind(row.property).label.size()))));
            p.fillRect(QRectF(0, y, kStripeWidth, kRowHeight), stripeColour(bone, scene.skins));
        } else {
            if (selected) {
                p.fillRect(rowRect, theme::panel);
                p.fillRect(rowRect, kSelectedTint);
            } else {
                p.fillRect(rowRect, row.boneOrdinal % 2 == 0 ? theme::panel : kRowOdd);
            }
            p.setPen(selected ? kSelectedName : kName);
            p.drawStaticText(QPointF(kNameX + indent(row), y + kNameBaseline - labels.ascent()),
                             labels.layout(QString::fromStdString(bone.name)));
            p.fillRect(QRectF(0, y, kStripeWidth, kRowHeight), stripeColour(bone, scene.skins));
            const bool expanded = scene.expanded && scene.expanded->contains(bone.id);
            drawExpander(p, y, expanded, selected ? kSelectedName : kExpander);
        }

        const std::vector<int> frames = rowFrames(row, scene.tracks);
        if (!frames.empty()) {
            const std::vector<TrackId> tracks = rowTracks(row);
            drawEasedSegments(p, row, frames, scene.tracks, g, y + kRowHeight / 2, left, right);
            const double cy = y + kRowHeight / 2 - origin.y();
            diamonds.clear();
            selectedDiamonds.clear();
            const double firstFrame = std::ceil((left - kFramesLeft + g.scrollX) / f);
            const int shift = scene.selectedKeysShift;
            // Dragged keys leave frame order; their row is walked whole.
            auto it = firstFrame <= 0 || shift != 0
                          ? frames.begin()
                          : std::lower_bound(frames.begin(), frames.end(), static_cast<int>(std::min(firstFrame, 2e9)));
            for (; it != frames.end(); ++it) {
                const MarkState state = markState(tracks, scene.tracks, scene.selectedKeys, *it);
                if (state.chosen) {
                    const double cx = g.frameX(static_cast<double>(*it) + shift);
                    if (cx >= left && cx <= right) selectedDiamonds.emplace_back(cx - origin.x(), cy);
                }
                // Keys left behind by a drag of some of the mark's keys stay put.
                if (state.unchosen && (!state.chosen || shift != 0)) {
                    const double cx = g.frameX(static_cast<double>(*it));
                    if (cx > right && shift == 0) break;
                    if (cx >= left && cx <= right) diamonds.emplace_back(cx - origin.x(), cy);
                } else if (shift == 0 && g.frameX(static_cast<double>(*it)) > right) {
                    break;
                }
            }
            // The raster painter writes at once, so the row is complete here.
            stamp.stamp(surface, diamonds, clip);
            selectedStamp.stamp(surface, selectedDiamonds, clip);
        }
        horizontalLine(p, y + kRowHeight, 0, scene.width, kRowLine);
    }
}

// A small picture frame with a hill: the slot row's mark in the name column.
void drawImageIcon(QPainter& p, QPointF topLeft, const QColor& colour) {
    p.save();
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(topLeft, QSizeF(9, 8)));
    const QPointF hill[] = {topLeft + QPointF(1.5, 7), topLeft + QPointF(4, 4), topLeft + QPointF(6, 6),
                            topLeft + QPointF(8, 7)};
    p.drawPolyline(hill, 4);
    p.restore();
}

// Under the bone rows, a row per slot with image swaps: a square mark per
// key, hollow where the key hides the slot, and the attachment's name after
// it as far as the next key leaves room.
void drawSlotRows(QPainter& p, const TimelineScene& scene, const TimelineGeometry& g, const QRectF& exposed,
                  TimelineLabels& labels) {
    const QFont nameFont = labels.font();
    const QFont swapFont = theme::monoFont(theme::kFontTiny);
    // As for the diamonds: frames stay out of the name column.
    QRectF framesArea = exposed;
    framesArea.setLeft(std::max(exposed.left(), kLabelWidth));
    for (int i = scene.boneRows; i < static_cast<int>(scene.rows.size()); ++i) {
        const double y = g.rowTop(i);
        if (y > exposed.bottom() || y + kRowHeight < exposed.top()) continue;
        const TimelineRow& row = scene.rows[static_cast<std::size_t>(i)];
        if (row.kind == TimelineRow::Kind::Group) {
            // A heading over the rows of its kind, in the panel headers' shades.
            p.fillRect(QRectF(0, y, scene.width, kRowHeight), theme::panel2);
            p.setFont(nameFont);
            p.setPen(theme::textDim);
            p.drawStaticText(QPointF(kNameX + 4, y + kNameBaseline - labels.ascent()),
                             labels.layout(QString::fromStdString(row.name)));
            horizontalLine(p, y + kRowHeight, 0, scene.width, kRowLine);
            continue;
        }
        p.fillRect(QRectF(0, y, scene.width, kRowHeight), kSlotRow);
        // A constraint's row, under its heading, names its constraint; the others show an image.
        if (row.kind != TimelineRow::Kind::Constraint) drawImageIcon(p, QPointF(kNameX + 4.5, y + 9.5), kSlotName);
        p.setFont(nameFont);
        p.setPen(kSlotName);
        p.drawStaticText(QPointF(kNameX + 18, y + kNameBaseline - labels.ascent()),
                         labels.layout(QString::fromStdString(row.name)));

        const TrackId track = rowTracks(row).front();
        if (const TrackKeys* keys = scene.tracks.find(track)) {
            p.save();
            p.setClipRect(framesArea, Qt::IntersectClip);
            const double cy = y + kRowHeight / 2;
            const double half = kDiamondSize / 2;
            p.setFont(swapFont);
            for (auto key = keys->begin(); key != keys->end(); ++key) {
                const bool chosen = scene.selectedKeys && scene.selectedKeys->contains(KeyRef{track, key->first});
                // Picked swaps follow a drag as the picked diamonds do.
                const int shift = chosen ? scene.selectedKeysShift : 0;
                const double cx = g.frameX(static_cast<double>(key->first) + shift);
                const auto next = std::next(key);
                const double end = next == keys->end() || shift != 0 ? scene.width : g.frameX(next->first) - half - 2;
                if (end < exposed.left() - half || cx - half > exposed.right()) continue;
                const QColor colour = chosen ? kSelectedKeyframe : kSlotKey;
                const QRectF mark(cx - half + 0.5, cy - half + 0.5, kDiamondSize - 1, kDiamondSize - 1);
                // An event key names its event; a sequence key its mode and first image.
                const bool labelled = track.kind == TrackKind::Event || track.kind == TrackKind::SlotSequence;
                if (row.kind == TimelineRow::Kind::Mesh || row.kind == TimelineRow::Kind::Constraint) {
                    // A deform or constraint key: a diamond, as a bone's keys.
                    const QPointF corners[] = {{cx, cy - half}, {cx + half, cy}, {cx, cy + half}, {cx - half, cy}};
                    p.setPen(Qt::NoPen);
                    p.setBrush(colour);
                    p.drawPolygon(corners, 4);
                    continue;
                }
                if (!trackKind(track.kind).named && !labelled) {
                    drawLookMark(p, track.kind, key->second, mark, colour, chosen);
                    continue;
                }
                std::optional<std::string> shows = key->second.value.name;
                if (track.kind == TrackKind::Event) {
                    static const std::vector<EventDefinition> none;
                    shows = firedEvent(key->first, key->second, scene.events ? *scene.events : none).name;
                } else if (track.kind == TrackKind::SlotSequence) {
                    shows = std::string(sequenceModeWord(static_cast<int>(std::lround(key->second.value[0])))) + " " +
                            std::to_string(std::lround(key->second.value[1]));
                }
                if (shows) {
                    p.fillRect(mark.adjusted(-0.5, -0.5, 0.5, 0.5), colour);
                } else {
                    p.setPen(QPen(colour, 1.5));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(mark);
                }
                const QString text = shows ? QString::fromStdString(*shows) : QStringLiteral("hidden");
                const QRectF room(cx + half + 3, y, end - (cx + half + 3), kRowHeight);
                if (room.width() < 12) continue;
                p.setPen(shows ? kSwapName : theme::textDim);
                const QFontMetricsF metrics(swapFont);
                p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(text, Qt::ElideRight, room.width()));
            }
            p.restore();
        }
        horizontalLine(p, y + kRowHeight, 0, scene.width, kRowLine);
    }
}

void drawPlayhead(QPainter& p, const TimelineScene& scene, const TimelineGeometry& g) {
    const double x = g.frameX(scene.frame);
    // Scrolled out of view to the left, it must not cross the name column.
    if (x < kLabelWidth) return;
    p.fillRect(QRectF(x - 1, 0, 2, scene.height), theme::accent);
    // Its head stays on the pinned ruler.
    const double top = g.headerTop;
    const QPointF head[] = {{x - kPlayheadHead, top}, {x + kPlayheadHead, top}, {x, top + kPlayheadHeadHeight}};
    p.setPen(Qt::NoPen);
    p.setBrush(theme::accent);
    p.drawPolygon(head, 3);
}

void beginOn(QPainter& p, QImage& surface, QPoint origin, const QRectF& area) {
    p.begin(&surface);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(-origin);
    p.setClipRect(area);
}

}  // namespace

void drawTimelineStrip(QImage& surface, QPoint origin, const TimelineScene& scene, const AudioRowPainter& audioRow,
                       TimelineLabels* labels) {
    const TimelineGeometry g{scene.width,   scene.duration,
                             scene.audio.enabled,
                             scene.boneRows,
                             scene.zoom,    scene.scrollX,
                             static_cast<int>(scene.rows.size()) - scene.boneRows,
                             scene.headerTop};
    const QRectF area = QRectF(QRect(origin, surface.size())).intersected(QRectF(0, 0, scene.width, scene.height));
    if (area.isEmpty()) return;

    // Diamonds are written into the pixels while the painter is active: make
    // the image our own first, so that neither ends up with a stale copy.
    surface.bits();
    QPainter painter;
    beginOn(painter, surface, origin, area);
    // The bone rows paint over every pixel below the audio row, so the
    // background only needs the bands above and below them.
    painter.fillRect(QRectF(0, 0, scene.width, g.rowTop(0)), theme::panel);
    if (scene.height > g.surfaceHeight()) {
        painter.fillRect(QRectF(0, g.surfaceHeight(), scene.width, scene.height - g.surfaceHeight()), theme::panel);
    }
    std::optional<TimelineLabels> ownLabels;
    if (!labels) labels = &ownLabels.emplace(theme::monoFont(theme::kFontSmall));
    drawRows(painter, surface, origin, scene, g, area, *labels);
    drawSlotRows(painter, scene, g, area, *labels);
    labels->sweep();
    verticalLine(painter, kLabelWidth, 0, scene.height, theme::border);
    // The ruler and the audio row over the rows scrolled under them.
    drawRuler(painter, scene, g, area);
    if (scene.audio.enabled) {
        painter.fillRect(QRectF(0, g.headerTop + kRulerHeight, scene.width, kAudioRowHeight), theme::panel);
        if (audioRow) {
            painter.save();
            painter.translate(0, g.headerTop);
            TimelineGeometry unpinned = g;
            unpinned.headerTop = 0;
            audioRow(painter, scene.audio, unpinned);
            painter.restore();
        }
    }
    verticalLine(painter, kLabelWidth, g.headerTop, g.headerTop + kRulerHeight, theme::border);
    drawPlayhead(painter, scene, g);
}

}  // namespace rigwell
