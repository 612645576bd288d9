/*
 * Writes the parts of the skeleton JSON that decide how slots look: their setup colours and blend,
 * their colour timelines, and the draw order of an animation. The table kTimelines describes how
 * each colour track kind maps to JSON members, and colorTimeline follows it for any of them, so
 * the kinds share one path for values and curves. Curve ends use the colours after rounding to
 * bytes, because those are what the runtime reads back. Times are frames divided by fps, which
 * must not be zero.
 */
#include "io/SpineExportAppearance.h"

#include <array>
#include <string>

#include "model/SlotDrawOrder.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

// The kinds whose keys carry a dark colour. A further such kind in kTimelines has to be listed
// here too, or a slot keyed only by it would get no "dark" member.
constexpr std::array<TrackKind, 2> kTwoColorKinds{TrackKind::SlotTwoColor, TrackKind::SlotTwoColorRgb};

// How one colour kind is written: per key, text members each made of some
// of the key's components (with or without alpha), or the number "value".
struct ColorMember {
    const char* name;
    int first;    // the component its red (or its value) is
    bool alpha;   // rrggbbaa rather than rrggbb
    bool number;  // a plain number (alpha)
};

// The member array has a fixed size of two, so a kind with one member leaves the second blank,
// with a null name. Loops must stop at memberCount.
struct ColorTimeline {
    TrackKind kind;
    const char* word;
    std::array<ColorMember, 2> members;
    int memberCount;
};

// The member offsets follow the component order of a key. In "rgba2" the light colour takes
// components 0 to 3 and the dark one 4 to 6; in "rgb2" light has no alpha, so dark starts at 3.
constexpr std::array<ColorTimeline, 5> kTimelines{{
    {TrackKind::SlotColor, "rgba", {{{"color", 0, true, false}, {}}}, 1},
    {TrackKind::SlotRgb, "rgb", {{{"color", 0, false, false}, {}}}, 1},
    {TrackKind::SlotAlpha, "alpha", {{{"value", 0, false, true}, {}}}, 1},
    {TrackKind::SlotTwoColor, "rgba2", {{{"light", 0, true, false}, {"dark", 4, false, false}}}, 2},
    {TrackKind::SlotTwoColorRgb, "rgb2", {{{"light", 0, false, false}, {"dark", 3, false, false}}}, 2},
}};

// The channel the runtime reads back: a byte of a colour text, or the number.
double written(const ColorMember& member, double value) { return member.number ? value : colorByte(value) / 255.0; }

// The key's values as the runtime holds them, component by component.
std::vector<double> writtenValues(const ColorTimeline& timeline, const TrackKindInfo& kind, const Key& key) {
    // Sized by the kind's own component count, so no member in kTimelines may reach past it:
    // "rgba2" fills up to index 6 and needs seven components.
    std::vector<double> values(static_cast<std::size_t>(kind.components));
    for (int m = 0; m < timeline.memberCount; ++m) {
        const ColorMember& member = timeline.members[static_cast<std::size_t>(m)];
        const int count = member.number ? 1 : (member.alpha ? 4 : 3);
        for (int c = 0; c < count; ++c)
            values[static_cast<std::size_t>(member.first + c)] = written(member, key.value[member.first + c]);
    }
    return values;
}

// Walks the keys in frame order and looks one key ahead, since a curve belongs to the key that
// starts its segment but needs the time and values of the next.
JsonValue colorTimeline(const ColorTimeline& timeline, const TrackKeys& keys, int fps) {
    const TrackKindInfo& kind = trackKind(timeline.kind);
    JsonValue list = JsonValue::array();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const auto& [frame, key] = *it;
        // The cast keeps the division from being done in integers: frame 15 at 30 fps is 0.5, not
        // 0.
        const double time = frame / static_cast<double>(fps);
        JsonValue entry = JsonValue::object();
        entry.add("time", time);
        const std::vector<double> from = writtenValues(timeline, kind, key);
        for (int m = 0; m < timeline.memberCount; ++m) {
            const ColorMember& member = timeline.members[static_cast<std::size_t>(m)];
            if (member.number) {
                entry.add(member.name, from[static_cast<std::size_t>(member.first)]);
                continue;
            }
            // Without an alpha member the component after blue may belong to the next colour or
            // not exist, so it is not read and 1.0 fills its place.
            Rgba color{key.value[member.first], key.value[member.first + 1], key.value[member.first + 2],
                       member.alpha ? key.value[member.first + 3] : 1.0};
            entry.add(member.name, hexColor(color, member.alpha));
        }
        const auto next = std::next(it);
        // The last key starts no segment and so gets no curve.
        if (next != keys.end()) {
            bool linear = true;
            // One curved component is enough to need handles for all of them, as the curve array
            // has no way to leave a component out.
            for (int c = 0; c < kind.components; ++c) linear = linear && key.curve(c).isLinear();
            // The first component alone decides whether the key is stepped, and the word then
            // holds for the whole key.
            if (key.curve(0).kind == KeyCurve::Kind::Stepped) {
                entry.add("curve", "stepped");
            } else if (!linear) {
                const std::vector<double> to = writtenValues(timeline, kind, next->second);
                const double dt = (next->first - frame) / static_cast<double>(fps);
                JsonValue handles = JsonValue::array();
                for (int c = 0; c < kind.components; ++c) {
                    const auto i = static_cast<std::size_t>(c);
                    // A linear channel is the straight Bezier through its ends.
                    const KeyCurve curve = key.curve(c).kind == KeyCurve::Kind::Bezier ? key.curve(c) : KeyCurve{};
                    // Handles are stored as fractions of the segment and written as absolute
                    // points. With keys at 0.5 s and 1.0 s, values 0.2 and 0.6, and a first handle
                    // of (0.25, 0.5), this pushes 0.5 + 0.25 * 0.5 = 0.625 and 0.2 + 0.5 * 0.4 =
                    // 0.4.
                    handles.push(time + curve.x1 * dt).push(from[i] + curve.y1 * (to[i] - from[i]));
                    handles.push(time + curve.x2 * dt).push(from[i] + curve.y2 * (to[i] - from[i]));
                }
                entry.add("curve", std::move(handles));
            }
        }
        list.push(std::move(entry));
    }
    return list;
}

}  // namespace

void addSpineSlotLook(JsonValue& slot, const Slot& setup, const std::vector<Animation>& animations) {
    if (setup.tint != Rgba{}) slot.add("color", hexColor(setup.tint));
    // Every animation is searched, because they all share this one setup slot. A track that exists
    // but has no keys does not count.
    bool twoColorKeys = false;
    for (const Animation& animation : animations)
        for (const TrackKind kind : kTwoColorKinds)
            if (const TrackKeys* keys = animation.tracks.find({kind, setup.id}); keys && !keys->empty())
                twoColorKeys = true;
    // A slot that is only keyed gets black as its setup dark colour.
    if (setup.dark || twoColorKeys) slot.add("dark", hexColor(setup.dark.value_or(Rgba{0, 0, 0, 1}), false));
    if (setup.blend != BlendMode::Normal) slot.add("blend", std::string(blendWord(setup.blend)));
}

void addSpineColorTimelines(JsonValue& timelines, const Tracks& tracks, SlotId slot, int fps) {
    for (const ColorTimeline& timeline : kTimelines) {
        const TrackKeys* keys = tracks.find({timeline.kind, slot});
        // A missing track and an empty one are treated alike: neither writes a member.
        if (!keys || keys->empty()) continue;
        timelines.add(timeline.word, colorTimeline(timeline, *keys, fps));
    }
}

void addSpineDrawOrder(JsonValue& animation, const Tracks& tracks, const std::vector<Slot>& setupOrder, int fps) {
    // Draw-order keys belong to the animation as a whole, so their track is found under id 0
    // rather than a slot's id.
    const TrackKeys* keys = tracks.find({TrackKind::DrawOrder, 0});
    if (!keys || keys->empty()) return;
    JsonValue list = JsonValue::array();
    for (const auto& [frame, key] : *keys) {
        // The key applied to the setup order, as the editor applies it.
        std::vector<Slot> placed = setupOrder;
        // Indices restart from the setup order for every key, so keys do not build on one another.
        // The vector itself must stay in setup order while applyDrawOrderKey changes drawIndex,
        // since the offsets below compare the two.
        for (std::size_t i = 0; i < placed.size(); ++i) placed[i].drawIndex = static_cast<int>(i);
        applyDrawOrderKey(key.value.list(), placed);
        JsonValue entry = JsonValue::object();
        entry.add("time", frame / static_cast<double>(fps));
        JsonValue offsets = JsonValue::array();
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // For setup order a, b, c and a key that puts c at the back, the indices become 1, 2,
            // 0 and the offsets a +1, b +1, c -2.
            const int offset = placed[i].drawIndex - static_cast<int>(i);
            if (offset == 0) continue;
            JsonValue moved = JsonValue::object();
            moved.add("slot", placed[i].name);
            moved.add("offset", offset);
            offsets.push(std::move(moved));
        }
        // A key that matches the setup order is still written, with its time alone; it is what
        // ends the order set by an earlier key.
        if (!offsets.elements().empty()) entry.add("offsets", std::move(offsets));
        list.push(std::move(entry));
    }
    animation.add("drawOrder", std::move(list));
}

}  // namespace rigwell
