/*
 * Encodes a skeleton.json tree as a Spine 4.1 binary skeleton. encodeSpineBinary runs a Writer,
 * whose write() goes through the sections in the file's order; each section appends bytes to an
 * Output and records its names, because later sections refer to bones, slots, constraints, skins
 * and events by index. Shared strings gather in a table during that walk, so the table is placed
 * between header and bones at the end. Whatever the format can't hold is thrown as a Refusal with
 * its path and becomes a failed Result. giveSkeletonOneRoot is a separate step on the tree for
 * skeletons with several roots.
 */
#include "io/SpineBinary.h"

#include "io/SpineBinaryNames.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rigwell {

namespace {

// What the writer refuses, with the member it stopped at.
struct Refusal {
    // Holds the member's path and the reason, such as "bones[2].name: missing"; encodeSpineBinary
    // puts its own opening words before it.
    std::string text;
};

// Refusal isn't derived from std::exception, so a handler for that type would miss it;
// encodeSpineBinary catches it by its own type. Being noreturn, it lets callers use a value right
// after their check.
[[noreturn]] void refuse(const std::string& path, const std::string& why) { throw Refusal{path + ": " + why}; }

// An empty path stands for the root, so its members are named without a leading dot: "bones", but
// "bones[2].name" further down.
std::string child(const std::string& path, std::string_view name) {
    return path.empty() ? std::string(name) : path + "." + std::string(name);
}
std::string item(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

// The members of an object in the order a JavaScript for-in loop visits
// them: names that are array indices first, ascending, then the others as
// they were added.
std::vector<const JsonValue::Member*> jsOrder(const JsonValue& object) {
    std::vector<const JsonValue::Member*> indices, others;
    for (const JsonValue::Member& member : object.members())
        (isArrayIndexName(member.name) ? indices : others).push_back(&member);
    // Comparing lengths first puts "9" before "10", which plain text order would reverse.
    std::stable_sort(indices.begin(), indices.end(), [](const auto* a, const auto* b) {
        return a->name.size() != b->name.size() ? a->name.size() < b->name.size() : a->name < b->name;
    });
    // The result points into the object's own member list, so the object must stay alive and
    // unchanged while the order is in use.
    indices.insert(indices.end(), others.begin(), others.end());
    return indices;
}

// Answers the same value it was given. Some callers drop the answer and use the call just as a
// check before they read members.
const JsonValue& asObject(const JsonValue& value, const std::string& path) {
    if (!value.isObject()) refuse(path, "expected an object");
    return value;
}

const JsonValue& asArray(const JsonValue& value, const std::string& path) {
    if (!value.isArray()) refuse(path, "expected an array");
    return value;
}

// Refuses any member not named in `known`.
void onlyKnown(const JsonValue& object, std::initializer_list<std::string_view> known, const std::string& path) {
    // An unknown member stops the export instead of being dropped silently. A section that starts
    // to write a new member must also add it to its list here, or the input is refused before the
    // new code runs.
    for (const JsonValue::Member& member : object.members()) {
        if (std::find(known.begin(), known.end(), member.name) == known.end())
            refuse(child(path, member.name), "the binary skeleton has no place for this member");
    }
}

// The fallback is for a missing member; one that is present but doesn't read as a number is
// refused.
double number(const JsonValue& object, std::string_view name, double fallback, const std::string& path) {
    const JsonValue* value = object.find(name);
    if (!value) return fallback;
    const auto n = value->number();
    if (!n) refuse(child(path, name), "expected a number");
    return *n;
}

// The presence test comes first, so the 0 handed on as fallback is not used.
double requiredNumber(const JsonValue& object, std::string_view name, const std::string& path) {
    if (!object.find(name)) refuse(child(path, name), "missing");
    return number(object, name, 0, path);
}

bool flag(const JsonValue& object, std::string_view name, bool fallback, const std::string& path) {
    const JsonValue* value = object.find(name);
    if (!value) return fallback;
    const auto b = value->boolean();
    if (!b) refuse(child(path, name), "expected true or false");
    return *b;
}

// A null counts as missing here, so "parent": null reads as no parent. number and flag have no
// such rule.
std::optional<std::string_view> text(const JsonValue& object, std::string_view name, const std::string& path) {
    const JsonValue* value = object.find(name);
    if (!value || value->isNull()) return std::nullopt;
    const auto t = value->text();
    if (!t) refuse(child(path, name), "expected text");
    return t;
}

std::string_view requiredText(const JsonValue& object, std::string_view name, const std::string& path) {
    const auto t = text(object, name, path);
    if (!t) refuse(child(path, name), "missing");
    return *t;
}

// The range is tested before the cast because converting a double outside int's range is
// undefined. The negated comparison also refuses NaN, for which both comparisons are false.
// Callers must pass bounds that fit an int.
int wholeNumber(double value, const std::string& path, double low, double high) {
    if (!(value >= low && value <= high) || std::floor(value) != value)
        refuse(path, "expected a whole number from " + std::to_string(static_cast<long long>(low)) + " to " +
                         std::to_string(static_cast<long long>(high)));
    return static_cast<int>(value);
}

// A colour text as Color.setFromString reads it: "rrggbb" or "rrggbbaa", an
// optional "#" first; alpha 1 when left out.
std::uint32_t rgba8888(std::string_view hex, const std::string& path) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) refuse(path, "expected a colour as rrggbb or rrggbbaa");
    std::uint32_t out = 0;
    for (char c : hex) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) refuse(path, "expected a colour as rrggbb or rrggbbaa");
        // Each digit pushes the earlier ones up four bits, so red ends in the highest place.
        out = out << 4 | static_cast<std::uint32_t>(digit);
    }
    // Six digits get an opaque alpha: "ff8000" becomes 0xff8000 and then 0xff8000ff.
    return hex.size() == 6 ? out << 8 | 0xff : out;
}

std::string capitalized(std::string_view word) {
    std::string upper(word);
    if (!upper.empty() && upper[0] >= 'a' && upper[0] <= 'z') upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    return upper;
}

// An enum word as Utils.enumValue reads it: its first letter upper-cased.
template <std::size_t N>
int enumIndex(std::string_view word, const char* const (&names)[N], const std::string& path) {
    if (!word.empty()) {
        const std::string upper = capitalized(word);
        // The position in `names` is the number that goes into the file, so the order of these
        // tables is part of the format. Both sides are capitalized, so the case of the first
        // letter doesn't matter while that of the others does.
        for (std::size_t i = 0; i < N; ++i)
            if (capitalized(names[i]) == upper) return static_cast<int>(i);
    }
    // Reached by an empty word or one without a match; the message lists the accepted words in
    // their capitalized form.
    std::string list;
    for (const char* name : names) list += (list.empty() ? "" : ", ") + capitalized(name);
    refuse(path, "expected one of " + list);
}

// A growing byte buffer with the primitive encodings of the format. Many lists are built in an
// Output of their own first, since their count stands before them in the file but is known only
// after they are written.
class Output {
public:
    std::string bytes;

    // Keeps the low eight bits, so -1 is written as 0xff; the bend direction of IK constraints
    // relies on this.
    void byte(int value) { bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(value))); }
    void boolean(bool value) { byte(value ? 1 : 0); }
    // The highest byte goes first, whatever the byte order of the machine.
    void int32(std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) byte(static_cast<int>((value >> shift) & 0xff));
    }
    void int16(int value) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
        byte(v >> 8);
        byte(v & 0xff);
    }
    // Narrows to a 32-bit float and writes its bits as int32 does: 1.0 becomes 3f 80 00 00.
    void floating(double value) { int32(std::bit_cast<std::uint32_t>(static_cast<float>(value))); }
    // readInt(true): 7 bits a byte, the lowest first; a negative value takes five bytes.
    void varint(std::uint32_t value) {
        // The high bit says that another byte follows. 300 leaves 0x2c in its low seven bits,
        // written as 0xac, and then 2, written as 0x02.
        while (value >= 0x80) {
            byte(static_cast<int>((value & 0x7f) | 0x80));
            value >>= 7;
        }
        byte(static_cast<int>(value));
    }
    void count(std::size_t value) { varint(static_cast<std::uint32_t>(value)); }
    // readInt(false): zig-zag.
    void signedVarint(std::int32_t value) {
        // Puts the sign in the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
        // become 0, 1, 2, 3. The right shift spreads the sign bit over the whole word.
        varint((static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31));
    }
    void append(const Output& other) { bytes += other.bytes; }
};

// The string itself, as readString takes it: none as 0, else the byte
// count + 1 and the UTF-8 bytes. Its reader knows no 4-byte characters.
void writeString(Output& out, std::optional<std::string_view> value, const std::string& path) {
    if (!value) {
        out.varint(0);
        return;
    }
    // A UTF-8 character of four bytes starts with 0xf0 or above, so looking for such a byte finds
    // it without decoding the text.
    for (char c : *value)
        if (static_cast<unsigned char>(c) >= 0xf0)
            refuse(path, "the binary skeleton's reader cannot read characters beyond U+FFFF (such as emoji)");
    // The extra one keeps an empty string apart from none: "" is written as 1, none as 0, and "ab"
    // as 3 followed by its two bytes.
    out.count(value->size() + 1);
    out.bytes += *value;
}

// Holds the state of one export: the tree, the names met so far and the string table. The sections
// must run in the order write() gives them, because each lookup sees just what earlier sections
// have recorded.
class Writer {
public:
    // Keeps a reference, so the tree must outlive the Writer.
    explicit Writer(const JsonValue& root) : root_(asObject(root, "skeleton.json")) {}

    // Meant for one call per Writer: the name lists and the string table only grow, so a second
    // call would begin with the names of the first.
    std::string write();

private:
    // --- names ---
    int stringRef(std::optional<std::string_view> value, const std::string& path) {
        // References are one higher than the table position, leaving 0 for none: the first string
        // in the table is referred to as 1.
        if (!value) return 0;
        writeString(scratch_, *value, path);  // checks the characters
        // The bytes themselves are not wanted here, since write() puts the string into the table
        // later.
        scratch_.bytes.clear();
        // A string seen before keeps its first position, so it is stored once however often it is
        // used. The map's value is the size of strings_ before the push, which keeps both in step.
        const auto [it, added] = stringIndex_.try_emplace(std::string(*value), static_cast<int>(strings_.size()));
        if (added) strings_.emplace_back(*value);
        return it->second + 1;
    }
    // Writes the reference and may also extend the table. It can be used for any Output, even one
    // that is appended later, because the table position doesn't depend on where the reference
    // ends up.
    void ref(Output& out, std::optional<std::string_view> value, const std::string& path) {
        out.varint(static_cast<std::uint32_t>(stringRef(value, path)));
    }

    // Where two entries share a name, the first one is found.
    static int indexOf(const std::vector<std::string>& names, std::string_view name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        return -1;
    }
    // Knows the bones that bonesSection has recorded, so it belongs in sections that run after it.
    int bone(std::string_view name, const std::string& path) const {
        const int i = indexOf(bones_, name);
        if (i < 0) refuse(path, "no bone is called \"" + std::string(name) + "\"");
        return i;
    }
    int slot(std::string_view name, const std::string& path) const {
        const int i = indexOf(slots_, name);
        if (i < 0) refuse(path, "no slot is called \"" + std::string(name) + "\"");
        return i;
    }
    // `names` is the list of one kind, ik_, transform_ or path_; `kind` serves the message alone.
    // Indices count within a kind, so an IK and a path constraint can both have index 0.
    int constraint(const std::vector<std::string>& names, std::string_view name, const char* kind,
                   const std::string& path) const {
        const int i = indexOf(names, name);
        if (i < 0) refuse(path, std::string("no ") + kind + " constraint is called \"" + std::string(name) + "\"");
        return i;
    }

    // --- sections ---
    // The root's list `member` (empty where it is missing), its length
    // written first.
    const JsonValue::Array& countedList(Output& out, const char* member) const {
        // Static, because the method answers a reference and a local empty list would be gone on
        // return.
        static const JsonValue::Array none;
        const JsonValue* list = root_.find(member);
        const JsonValue::Array& all = list ? asArray(*list, member).elements() : none;
        // The count is already in the output when the caller gets the list, so the caller must
        // write one entry for each element and may skip none.
        out.count(all.size());
        return all;
    }
    void header(Output& out);
    void bonesSection(Output& out);
    void slotsSection(Output& out);
    // What every kind of constraint holds first: its name, its order,
    // whether a skin holds it and the bones it moves. Answers its name.
    std::string_view constraintStart(Output& out, const JsonValue& c, const std::string& at);
    void ikSection(Output& out);
    void transformSection(Output& out);
    void pathSection(Output& out);
    void skinsSection(Output& out);
    void skinAttachments(Output& out, const JsonValue& skin, const std::string& path);
    void attachment(Output& out, const JsonValue& map, std::string_view key, const std::string& path);
    void vertices(Output& out, const JsonValue& map, std::size_t vertexCount, const std::string& path);
    void sequence(Output& out, const JsonValue& map, const std::string& path);
    void eventsSection(Output& out);
    void animation(Output& out, std::string_view name, const JsonValue& map, const std::string& path);

    // The timelines of the slots, bones or path constraints in `map`: for
    // each that has any, its index (from `indexOf`), how many it has and
    // each that `write` puts in the list (answering whether it wrote one).
    // Answers how many timelines they have in all.
    template <class IndexOf, class Write>
    std::size_t ownedTimelines(Output& out, const JsonValue& map, const std::string& path, IndexOf&& indexOf,
                               Write&& write) {
        // Both the number of owners and their timelines go into buffers, because owners without
        // timelines are left out and the true count is known only after the loop.
        Output body;
        std::size_t owners = 0, timelines = 0;
        for (const JsonValue::Member* owner : jsOrder(asObject(map, path))) {
            const std::string ownerPath = child(path, owner->name);
            // Looked up before the timelines are seen, so an unknown name is refused even when it
            // has no keys.
            const int index = indexOf(owner->name, ownerPath);
            Output list;
            std::size_t count = 0;
            // `write` must leave `list` untouched when it answers false; bytes without a matching
            // count would shift all that the reader takes after them.
            for (const JsonValue::Member* t : jsOrder(asObject(owner->value, ownerPath)))
                if (write(list, t, child(ownerPath, t->name))) ++count;
            if (count == 0) continue;
            body.count(static_cast<std::size_t>(index));
            body.count(count);
            body.append(list);
            ++owners;
            // Two bones with two and one timelines write an owner count of 2 but answer 3, which
            // animation() adds to its total.
            timelines += count;
        }
        out.count(owners);
        out.append(body);
        return timelines;
    }
    std::size_t slotTimelines(Output& out, const JsonValue& slotsMap, const std::string& path);
    std::size_t boneTimelines(Output& out, const JsonValue& bonesMap, const std::string& path);
    std::size_t ikTimelines(Output& out, const JsonValue& map, const std::string& path);
    std::size_t transformTimelines(Output& out, const JsonValue& map, const std::string& path);
    std::size_t pathTimelines(Output& out, const JsonValue& map, const std::string& path);
    std::size_t attachmentTimelines(Output& out, const JsonValue& map, const std::string& path);
    std::size_t drawOrderTimeline(Output& out, const JsonValue& keys, const std::string& path);
    std::size_t eventTimeline(Output& out, const JsonValue& keys, const std::string& path);

    const JsonValue& root_;
    // Set by write() before the header is written. The header passes it on to the reader, so every
    // section must test the same value for its extra fields.
    bool nonessential_ = false;
    // A name's position in its list is its index in the file. Each section must therefore add
    // names in the order in which it writes the entries.
    std::vector<std::string> bones_, slots_, ik_, transform_, path_, events_;
    // Runs parallel to events_. Event keys carry a volume and a balance just for events with
    // audio, and eventTimeline has to know which those are.
    std::vector<bool> eventHasAudio_;
    // Skins in the binary file's order: the default skin first, when it holds anything.
    std::vector<std::pair<std::string, const JsonValue*>> skins_;
    // In the order of first use, which is the order of the table in the file.
    std::vector<std::string> strings_;
    std::unordered_map<std::string, int> stringIndex_;
    // Lets stringRef use the character check of writeString without touching real output.
    Output scratch_;
};

// --- curves ---

// The curve byte of the segment from `key` to the next, and its handles: four
// numbers per value (cx1, cy1, cx2, cy2). Counts the Beziers it sets.
void curve(Output& out, const JsonValue& key, int values, const std::string& path) {
    // No curve means a straight line to the next key, byte 0; "stepped" is 1 and handles are 2.
    const JsonValue* c = key.find("curve");
    if (!c) {
        out.byte(0);
        return;
    }
    if (const auto word = c->text()) {
        if (*word != "stepped") refuse(child(path, "curve"), "expected \"stepped\" or the curve's handles");
        out.byte(1);
        return;
    }
    const JsonValue& handles = asArray(*c, child(path, "curve"));
    // One value needs four numbers and a colour of four channels sixteen. Numbers beyond those
    // needed are accepted and not written.
    if (handles.elements().size() < static_cast<std::size_t>(4 * values))
        refuse(child(path, "curve"), "expected " + std::to_string(4 * values) + " numbers, four per value");
    out.byte(2);
    for (int i = 0; i < 4 * values; ++i) {
        const auto n = handles.elements()[static_cast<std::size_t>(i)].number();
        if (!n) refuse(item(child(path, "curve"), static_cast<std::size_t>(i)), "expected a number");
        out.floating(*n);
    }
}

// Must agree with what curve() writes as type 2, since the reader is given this number up front. A
// curve counts once per value: two keys with handles, each followed by another key, make 4 when a
// key has 2 values. The last key is left out because no segment follows it.
std::size_t bezierCount(const JsonValue& keys, int values) {
    std::size_t n = 0;
    const auto& list = keys.elements();
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const JsonValue* c = list[i].find("curve");
        if (c && c->isArray()) n += static_cast<std::size_t>(values);
    }
    return n;
}

// A curve timeline: frame count, Bezier count, then per key its time and
// values, each segment's curve after the next key's values. `valuesOf`
// writes one key's values.
void curveTimeline(Output& out, const JsonValue& keys, int values, const std::string& path,
                   const std::function<void(Output&, const JsonValue&, const std::string&)>& valuesOf,
                   std::initializer_list<std::string_view> members, bool writeFrameCount = true) {
    const auto& list = keys.elements();
    if (writeFrameCount) out.count(list.size());
    out.count(bezierCount(keys, values));
    // Two keys come out as time, values, time, values, curve: the curve of key 0 is written when
    // key 1 is reached.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = item(path, i);
        const JsonValue& key = asObject(list[i], at);
        onlyKnown(key, members, at);
        out.floating(number(key, "time", 0, at));
        valuesOf(out, key, at);
        // The last key's curve passes onlyKnown but is neither read nor written, because there is
        // no segment after it.
        if (i > 0) curve(out, list[i - 1], values, item(path, i - 1));
    }
}

// --- the file ---

void Writer::header(Output& out) {
    const JsonValue* skeleton = root_.find("skeleton");
    static const JsonValue empty = JsonValue::object();
    const JsonValue& map = skeleton ? asObject(*skeleton, "skeleton") : empty;
    onlyKnown(map, {"hash", "spine", "x", "y", "width", "height", "fps", "images", "audio"}, "skeleton");
    // The JSON's hash is a text; the binary's two 32-bit halves of its 64-bit FNV-1a hash.
    const auto hash = text(map, "hash", "skeleton");
    // Stays 0 when the tree has no hash.
    std::uint64_t h = 0;
    if (hash) {
        h = 14695981039346656037ull;
        // FNV-1a mixes the byte in before it multiplies, and the product wraps at 64 bits. Without
        // the unsigned cast, a byte above 0x7f could be sign-extended and change the upper bits.
        for (char c : *hash) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // The low half comes first, though each half is itself written with its highest byte first.
    out.int32(static_cast<std::uint32_t>(h));
    out.int32(static_cast<std::uint32_t>(h >> 32));
    // Header strings are written in place; a reference would be of no use here, since the reader
    // hasn't met the string table yet.
    writeString(out, text(map, "spine", "skeleton"), "skeleton.spine");
    for (const char* name : {"x", "y", "width", "height"}) out.floating(number(map, name, 0, "skeleton"));
    out.boolean(nonessential_);
    // The reader expects these three fields exactly when the flag before them is true.
    if (nonessential_) {
        out.floating(number(map, "fps", 30, "skeleton"));
        writeString(out, text(map, "images", "skeleton"), "skeleton.images");
        writeString(out, text(map, "audio", "skeleton"), "skeleton.audio");
    }
}

void Writer::bonesSection(Output& out) {
    const auto& bones = countedList(out, "bones");
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const std::string at = item("bones", i);
        const JsonValue& b = asObject(bones[i], at);
        onlyKnown(b, {"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY", "shearX", "shearY",
                      "transform", "skin", "color"},
                  at);
        const std::string_view name = requiredText(b, "name", at);
        writeString(out, name, child(at, "name"));
        const auto parent = text(b, "parent", at);
        // The root has no parent field in the file at all, so nothing is written for it and the
        // reader tells it by its position.
        if (i == 0) {
            if (parent) refuse(child(at, "parent"), "the first bone must be the root");
        } else {
            if (!parent)
                refuse(at, "the binary skeleton holds one root bone; \"" + std::string(name) + "\" is a second one (\"" +
                               bones_.front() + "\" is the first)");
            // bones_ holds just the bones before this one, so a parent listed later, or a bone
            // naming itself, isn't found. The reader needs the parent to exist when it builds the
            // child.
            const int p = indexOf(bones_, *parent);
            if (p < 0) refuse(child(at, "parent"), "no earlier bone is called \"" + std::string(*parent) + "\"");
            out.count(static_cast<std::size_t>(p));
        }
        // Nothing in the file labels these numbers, so their order is all the reader has to go by.
        // It differs from the usual JSON order: rotation comes before x and y, and length comes
        // last.
        out.floating(number(b, "rotation", 0, at));
        out.floating(number(b, "x", 0, at));
        out.floating(number(b, "y", 0, at));
        out.floating(number(b, "scaleX", 1, at));
        out.floating(number(b, "scaleY", 1, at));
        out.floating(number(b, "shearX", 0, at));
        out.floating(number(b, "shearY", 0, at));
        out.floating(number(b, "length", 0, at));
        const auto mode = text(b, "transform", at);
        // A bone without a mode gets the first entry of the table.
        out.count(static_cast<std::size_t>(
            mode ? enumIndex(*mode, kSpineTransformModes, child(at, "transform"))
                 : 0));
        out.boolean(flag(b, "skin", false, at));
        if (nonessential_) {
            const auto color = text(b, "color", at);
            // The colour is written even when this bone has none, because the flag promises one
            // for every bone.
            out.int32(color ? rgba8888(*color, child(at, "color")) : 0);
        }
        // Added after the parent lookup, which is what keeps a bone from becoming its own parent.
        bones_.emplace_back(name);
    }
}

void Writer::slotsSection(Output& out) {
    const auto& slotList = countedList(out, "slots");
    for (std::size_t i = 0; i < slotList.size(); ++i) {
        const std::string at = item("slots", i);
        const JsonValue& s = asObject(slotList[i], at);
        onlyKnown(s, {"name", "bone", "color", "dark", "attachment", "blend"}, at);
        const std::string_view name = requiredText(s, "name", at);
        writeString(out, name, child(at, "name"));
        out.count(static_cast<std::size_t>(bone(requiredText(s, "bone", at), child(at, "bone"))));
        const auto color = text(s, "color", at);
        // A slot without a colour is opaque white.
        out.int32(color ? rgba8888(*color, child(at, "color")) : 0xffffffffu);
        const auto dark = text(s, "dark", at);
        // A dark colour has no alpha, so it is shifted out: "ff0000" gives 0xff0000ff and then
        // 0x00ff0000. The top byte of a real colour is thus 0, which keeps it apart from the
        // all-ones value for none.
        out.int32(dark ? rgba8888(*dark, child(at, "dark")) >> 8 : 0xffffffffu);
        // A slot that shows nothing in the setup pose writes 0 here, through the rule for none in
        // stringRef.
        ref(out, text(s, "attachment", at), child(at, "attachment"));
        const auto blend = text(s, "blend", at);
        out.count(static_cast<std::size_t>(
            blend ? enumIndex(*blend, kSpineBlendModes, child(at, "blend")) : 0));
        slots_.emplace_back(name);
    }
}

namespace {
// Stands outside the Writer, whose bone() is private, so the lookup is passed in. The list itself
// is required, but it may be empty and then writes a count of 0.
void constrainedBones(Output& out, const JsonValue& c, const std::string& at,
                      const std::function<int(std::string_view, const std::string&)>& boneIndex) {
    const JsonValue* list = c.find("bones");
    if (!list) refuse(child(at, "bones"), "missing");
    const auto& names = asArray(*list, child(at, "bones")).elements();
    out.count(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto name = names[i].text();
        if (!name) refuse(item(child(at, "bones"), i), "expected a bone's name");
        out.count(static_cast<std::size_t>(boneIndex(*name, item(child(at, "bones"), i))));
    }
}

// A path constraint's mixes, in a constraint or a key: rotate, x, and y
// falling back to x.
void pathMixes(Output& out, const JsonValue& c, const std::string& at) {
    // Read before it is written because mixY falls back to it. With mixX 0.5 and no mixY the
    // output is rotate 1, then 0.5 and 0.5.
    const double mixX = number(c, "mixX", 1, at);
    out.floating(number(c, "mixRotate", 1, at));
    out.floating(mixX);
    out.floating(number(c, "mixY", mixX, at));
}
}  // namespace

std::string_view Writer::constraintStart(Output& out, const JsonValue& c, const std::string& at) {
    // Callers run onlyKnown first, and their lists must include the four members read here. The
    // name is answered rather than recorded, since each kind has its own list.
    const std::string_view name = requiredText(c, "name", at);
    writeString(out, name, child(at, "name"));
    out.count(static_cast<std::size_t>(wholeNumber(number(c, "order", 0, at), child(at, "order"), 0, 1e9)));
    out.boolean(flag(c, "skin", false, at));
    constrainedBones(out, c, at, [this](std::string_view n, const std::string& p) { return bone(n, p); });
    return name;
}

void Writer::ikSection(Output& out) {
    const auto& all = countedList(out, "ik");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string at = item("ik", i);
        const JsonValue& c = asObject(all[i], at);
        onlyKnown(c, {"name", "order", "skin", "bones", "target", "mix", "softness", "bendPositive", "compress", "stretch",
                      "uniform"},
                  at);
        const std::string_view name = constraintStart(out, c, at);
        // The target is a bone and goes by index, like the constrained bones before it.
        out.count(static_cast<std::size_t>(bone(requiredText(c, "target", at), child(at, "target"))));
        out.floating(number(c, "mix", 1, at));
        out.floating(number(c, "softness", 0, at));
        // The direction is a signed byte, 1 or -1, and not a boolean, so false has to become 0xff
        // rather than 0.
        out.byte(flag(c, "bendPositive", true, at) ? 1 : -1);
        out.boolean(flag(c, "compress", false, at));
        out.boolean(flag(c, "stretch", false, at));
        out.boolean(flag(c, "uniform", false, at));
        // From here on, skins and IK timelines can refer to this constraint by its position.
        ik_.emplace_back(name);
    }
}

void Writer::transformSection(Output& out) {
    const auto& all = countedList(out, "transform");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string at = item("transform", i);
        const JsonValue& c = asObject(all[i], at);
        onlyKnown(c, {"name", "order", "skin", "bones", "target", "local", "relative", "rotation", "x", "y", "scaleX",
                      "scaleY", "shearY", "mixRotate", "mixX", "mixY", "mixScaleX", "mixScaleY", "mixShearY"},
                  at);
        const std::string_view name = constraintStart(out, c, at);
        out.count(static_cast<std::size_t>(bone(requiredText(c, "target", at), child(at, "target"))));
        out.boolean(flag(c, "local", false, at));
        out.boolean(flag(c, "relative", false, at));
        // All six offsets start from 0, the scales too: they are added to the target's values and
        // don't replace them.
        for (const char* offset : {"rotation", "x", "y", "scaleX", "scaleY", "shearY"})
            out.floating(number(c, offset, 0, at));
        // The x mixes are the fallbacks for the y mixes, so a file that gives just mixX 0.3 gets
        // 0.3 for both axes. mixRotate and mixShearY fall back to 1 on their own.
        const double mixX = number(c, "mixX", 1, at);
        const double mixScaleX = number(c, "mixScaleX", 1, at);
        out.floating(number(c, "mixRotate", 1, at));
        out.floating(mixX);
        out.floating(number(c, "mixY", mixX, at));
        out.floating(mixScaleX);
        out.floating(number(c, "mixScaleY", mixScaleX, at));
        out.floating(number(c, "mixShearY", 1, at));
        transform_.emplace_back(name);
    }
}

void Writer::pathSection(Output& out) {
    const auto& all = countedList(out, "path");
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string at = item("path", i);
        const JsonValue& c = asObject(all[i], at);
        onlyKnown(c, {"name", "order", "skin", "bones", "target", "positionMode", "spacingMode", "rotateMode", "rotation",
                      "position", "spacing", "mixRotate", "mixX", "mixY"},
                  at);
        const std::string_view name = constraintStart(out, c, at);
        // Unlike the other two kinds, a path constraint targets a slot, the one that shows the
        // path attachment.
        out.count(static_cast<std::size_t>(slot(requiredText(c, "target", at), child(at, "target"))));
        // The defaults go through the same tables as given words, so they stay right if the
        // tables' order changes.
        const auto word = [&](const char* member, const char* fallback) {
            const auto t = text(c, member, at);
            return t ? *t : std::string_view(fallback);
        };
        const int position = enumIndex(word("positionMode", "Percent"), kSpinePositionModes, child(at, "positionMode"));
        const int spacing = enumIndex(word("spacingMode", "Length"), kSpineSpacingModes, child(at, "spacingMode"));
        const int rotate = enumIndex(word("rotateMode", "Tangent"), kSpineRotateModes, child(at, "rotateMode"));
        out.count(static_cast<std::size_t>(position));
        out.count(static_cast<std::size_t>(spacing));
        out.count(static_cast<std::size_t>(rotate));
        out.floating(number(c, "rotation", 0, at));
        out.floating(number(c, "position", 0, at));
        out.floating(number(c, "spacing", 0, at));
        // The same mixes, with the same fallbacks, also make up a key of the path "mix" timeline.
        pathMixes(out, c, at);
        path_.emplace_back(name);
    }
}

void Writer::sequence(Output& out, const JsonValue& map, const std::string& path) {
    const JsonValue* s = map.find("sequence");
    // An attachment without a sequence still writes one byte, false, because the reader looks for
    // it in every region and mesh.
    if (!s || s->isNull()) {
        out.boolean(false);
        return;
    }
    const std::string at = child(path, "sequence");
    asObject(*s, at);
    onlyKnown(*s, {"count", "start", "digits", "setup"}, at);
    out.boolean(true);
    out.count(static_cast<std::size_t>(wholeNumber(number(*s, "count", 0, at), child(at, "count"), 0, 1e9)));
    // Numbering starts at 1 when the member is left out; the other three fall back to 0.
    out.count(static_cast<std::size_t>(wholeNumber(number(*s, "start", 1, at), child(at, "start"), 0, 1e9)));
    out.count(static_cast<std::size_t>(wholeNumber(number(*s, "digits", 0, at), child(at, "digits"), 0, 1e9)));
    out.count(static_cast<std::size_t>(wholeNumber(number(*s, "setup", 0, at), child(at, "setup"), 0, 1e9)));
}

namespace {
const JsonValue::Array& numbersOf(const JsonValue& map, std::string_view name, const std::string& path) {
    const JsonValue* list = map.find(name);
    if (!list) refuse(child(path, name), "missing");
    const auto& out = asArray(*list, child(path, name)).elements();
    // Every element is checked here, so the callers may read `*v.number()` without a test of their
    // own.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!out[i].number()) refuse(item(child(path, name), i), "expected a number");
    return out;
}

// Takes a list that numbersOf has checked. The limit is the largest signed 16-bit number, so a
// triangle or edge index above 32767 is refused instead of being cut to fit.
void shortArray(Output& out, const JsonValue::Array& values, const std::string& path) {
    out.count(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        out.int16(wholeNumber(*values[i].number(), item(path, i), 0, 32767));
}
}  // namespace

void Writer::vertices(Output& out, const JsonValue& map, std::size_t vertexCount, const std::string& path) {
    const auto& values = numbersOf(map, "vertices", path);
    const std::string at = child(path, "vertices");
    // The length tells the two forms apart. Two numbers per vertex are plain x and y; a weighted
    // vertex with one bone already takes five.
    if (values.size() == vertexCount * 2) {
        out.boolean(false);
        for (const JsonValue& v : values) out.floating(*v.number());
        return;
    }
    out.boolean(true);
    std::size_t i = 0;
    // A weighted vertex is a bone count and then four numbers per bone: the bone's index, x, y and
    // weight. The run 1, 4, 10, 5, 1 is one vertex bound to bone 4 at (10, 5) with full weight,
    // and moves `i` on by five.
    for (std::size_t vertex = 0; vertex < vertexCount; ++vertex) {
        if (i >= values.size()) refuse(at, "fewer weighted vertices than the attachment has");
        const int bones = wholeNumber(*values[i].number(), item(at, i), 0, 1e6);
        ++i;
        out.count(static_cast<std::size_t>(bones));
        for (int b = 0; b < bones; ++b) {
            // Tested before the reads below, which take values[i] to values[i + 3].
            if (i + 4 > values.size()) refuse(at, "a weighted vertex is cut short");
            // These indices refer to the JSON's bone list, which bonesSection keeps in order, so
            // they need a range check but no translation.
            out.count(static_cast<std::size_t>(
                wholeNumber(*values[i].number(), item(at, i), 0, static_cast<double>(bones_.size()) - 1)));
            out.floating(*values[i + 1].number());
            out.floating(*values[i + 2].number());
            out.floating(*values[i + 3].number());
            i += 4;
        }
    }
    // Left-over numbers mean that vertexCount or the uvs don't fit this list.
    if (i != values.size()) refuse(at, "more weighted vertices than the attachment has");
}

void Writer::attachment(Output& out, const JsonValue& map, std::string_view key, const std::string& path) {
    asObject(map, path);
    const auto name = text(map, "name", path);
    // The entry's key has already been written by skinAttachments, so a name equal to it is
    // written as none: key "head" with name "head" gives 0.
    ref(out, name && *name != key ? name : std::nullopt, child(path, "name"));
    std::string_view type = "region";
    if (const auto t = text(map, "type", path)) type = *t;
    // The fallback is a parameter because the default colour depends on the type of attachment.
    const auto color = [&](std::uint32_t fallback) {
        const auto c = text(map, "color", path);
        return c ? rgba8888(*c, child(path, "color")) : fallback;
    };
    const auto vertexCount = [&]() {
        return static_cast<std::size_t>(wholeNumber(requiredNumber(map, "vertexCount", path), child(path, "vertexCount"), 0, 1e7));
    };
    if (type == "region") {
        onlyKnown(map, {"type", "name", "path", "x", "y", "scaleX", "scaleY", "rotation", "width", "height", "color",
                        "sequence"},
                  path);
        // The byte before each type's fields tells the reader how to read on: region 0, bounding
        // box 1, mesh 2, linked mesh 3, path 4, point 5, clipping 6.
        out.byte(0);
        ref(out, text(map, "path", path), child(path, "path"));
        out.floating(number(map, "rotation", 0, path));
        out.floating(number(map, "x", 0, path));
        out.floating(number(map, "y", 0, path));
        out.floating(number(map, "scaleX", 1, path));
        out.floating(number(map, "scaleY", 1, path));
        // A region's size is required, whereas for meshes it is among the nonessential data.
        out.floating(requiredNumber(map, "width", path));
        out.floating(requiredNumber(map, "height", path));
        out.int32(color(0xffffffffu));
        sequence(out, map, path);
    } else if (type == "mesh" || type == "linkedmesh") {
        onlyKnown(map, {"type", "name", "path", "color", "width", "height", "sequence", "parent", "skin", "timelines", "uvs",
                        "triangles", "vertices", "hull", "edges"},
                  path);
        // The parent decides, not the type word: a "mesh" with a parent is written as linked, and
        // a "linkedmesh" without one goes on as a full mesh and needs its own uvs, triangles and
        // vertices.
        if (const auto parent = text(map, "parent", path)) {
            out.byte(3);
            ref(out, text(map, "path", path), child(path, "path"));
            out.int32(color(0xffffffffu));
            // None when the member is left out. The name of the skin is written, not an index, so
            // it may be a skin that comes later in the file.
            ref(out, text(map, "skin", path), child(path, "skin"));
            ref(out, parent, child(path, "parent"));
            out.boolean(flag(map, "timelines", true, path));
            sequence(out, map, path);
            if (nonessential_) {
                out.floating(number(map, "width", 0, path));
                out.floating(number(map, "height", 0, path));
            }
            return;
        }
        out.byte(2);
        ref(out, text(map, "path", path), child(path, "path"));
        out.int32(color(0xffffffffu));
        const auto& uvs = numbersOf(map, "uvs", path);
        if (uvs.size() % 2) refuse(child(path, "uvs"), "expected two numbers per vertex");
        // The count is of vertices, not numbers: eight uvs make 4. The same figure goes to
        // vertices(), which uses it to tell weighted from plain lists.
        out.count(uvs.size() / 2);
        for (const JsonValue& uv : uvs) out.floating(*uv.number());
        shortArray(out, numbersOf(map, "triangles", path), child(path, "triangles"));
        vertices(out, map, uvs.size() / 2, path);
        out.count(static_cast<std::size_t>(wholeNumber(number(map, "hull", 0, path), child(path, "hull"), 0, 1e7)));
        sequence(out, map, path);
        if (nonessential_) {
            // Edges are optional in the JSON, but the reader expects a list here whenever the flag
            // is set, so a missing one is written as empty.
            const JsonValue* edges = map.find("edges");
            if (edges) shortArray(out, numbersOf(map, "edges", path), child(path, "edges"));
            else out.count(0);
            out.floating(number(map, "width", 0, path));
            out.floating(number(map, "height", 0, path));
        }
    } else if (type == "boundingbox") {
        onlyKnown(map, {"type", "name", "vertexCount", "vertices", "color"}, path);
        out.byte(1);
        // These types have no uvs to count, so the number of vertices comes from the tree and is
        // written before the vertices.
        const std::size_t n = vertexCount();
        out.count(n);
        vertices(out, map, n, path);
        // For an attachment that isn't drawn, the colour is nonessential data. hasNonessential
        // looks for it by the same rule, so a colour that was given is not lost.
        if (nonessential_) out.int32(color(0xffffffffu));
    } else if (type == "path") {
        onlyKnown(map, {"type", "name", "closed", "constantSpeed", "vertexCount", "vertices", "lengths", "color"}, path);
        out.byte(4);
        out.boolean(flag(map, "closed", false, path));
        out.boolean(flag(map, "constantSpeed", true, path));
        const std::size_t n = vertexCount();
        out.count(n);
        vertices(out, map, n, path);
        const auto& lengths = numbersOf(map, "lengths", path);
        // Path vertices come in threes, so 12 vertices need 4 lengths. No count is written: the
        // reader works it out from the vertex count, and a list of another length would put it out
        // of step.
        if (lengths.size() != n / 3) refuse(child(path, "lengths"), "expected one length per three vertices");
        for (const JsonValue& l : lengths) out.floating(*l.number());
        if (nonessential_) out.int32(color(0xffffffffu));
    } else if (type == "point") {
        onlyKnown(map, {"type", "name", "x", "y", "rotation", "color"}, path);
        out.byte(5);
        out.floating(number(map, "rotation", 0, path));
        out.floating(number(map, "x", 0, path));
        out.floating(number(map, "y", 0, path));
        if (nonessential_) out.int32(color(0x61f000ffu));
    } else if (type == "clipping") {
        onlyKnown(map, {"type", "name", "end", "vertexCount", "vertices", "color"}, path);
        out.byte(6);
        const auto end = text(map, "end", path);
        // The slot goes by index and has no value for none, so a clipping without an end can't be
        // written.
        if (!end) refuse(child(path, "end"), "the binary skeleton needs the clipping's end slot");
        out.count(static_cast<std::size_t>(slot(*end, child(path, "end"))));
        const std::size_t n = vertexCount();
        out.count(n);
        vertices(out, map, n, path);
        if (nonessential_) out.int32(color(0xce3a3affu));
    } else {
        refuse(child(path, "type"), "no Spine 4.1 attachment is of type \"" + std::string(type) + "\"");
    }
}

void Writer::skinAttachments(Output& out, const JsonValue& skin, const std::string& path) {
    const JsonValue* attachments = skin.find("attachments");
    // Zero slots is the whole entry for a skin without attachments.
    if (!attachments) {
        out.count(0);
        return;
    }
    const std::string at = child(path, "attachments");
    const auto slotList = jsOrder(asObject(*attachments, at));
    out.count(slotList.size());
    for (const JsonValue::Member* s : slotList) {
        const std::string slotPath = child(at, s->name);
        out.count(static_cast<std::size_t>(slot(s->name, slotPath)));
        const auto entries = jsOrder(asObject(s->value, slotPath));
        out.count(entries.size());
        for (const JsonValue::Member* e : entries) {
            // The key is written here and again serves as the argument below, where a differing
            // "name" is told from it.
            ref(out, std::string_view(e->name), child(slotPath, e->name));
            attachment(out, e->value, e->name, child(slotPath, e->name));
        }
    }
}

void Writer::skinsSection(Output& out) {
    const JsonValue* list = root_.find("skins");
    const auto& all = list ? asArray(*list, "skins").elements() : JsonValue::Array{};
    // SkeletonJson takes the last skin called "default" as the default skin.
    std::optional<std::size_t> defaultAt;
    // The first pass checks every skin and finds the default one, which must be written first
    // wherever it stands in the list.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string at = item("skins", i);
        const JsonValue& skin = asObject(all[i], at);
        onlyKnown(skin, {"name", "attachments", "bones", "ik", "transform", "path"}, at);
        if (requiredText(skin, "name", at) == "default") {
            if (defaultAt) refuse(at, "a second skin is called \"default\"");
            defaultAt = i;
        }
    }
    // The default skin: its attachments only. Holding none, it is left out, as the binary form has it.
    bool defaultWritten = false;
    if (defaultAt) {
        const std::string at = item("skins", *defaultAt);
        const JsonValue& skin = all[*defaultAt];
        // The file has no lists of bones or constraints for the default skin. Empty ones lose
        // nothing and are let through.
        for (const char* list : {"bones", "ik", "transform", "path"})
            if (const JsonValue* l = skin.find(list); l && !asArray(*l, child(at, list)).elements().empty())
                refuse(child(at, list), "the binary skeleton's default skin holds no bones or constraints");
        const JsonValue* attachments = skin.find("attachments");
        // An empty default skin isn't recorded in skins_ either, so the skins after it start at
        // index 0 and not 1.
        if (attachments && !asObject(*attachments, child(at, "attachments")).members().empty()) {
            skinAttachments(out, skin, at);
            skins_.emplace_back("default", &skin);
            defaultWritten = true;
        }
    }
    // The reader takes a slot count of 0 in this place to mean that there is no default skin.
    if (!defaultWritten) out.count(0);
    // The default skin is not counted even when it was left out as empty: three skins, one of them
    // the default, give 2.
    out.count(all.size() - (defaultAt ? 1 : 0));
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (defaultAt && i == *defaultAt) continue;
        const std::string at = item("skins", i);
        const JsonValue& skin = all[i];
        const std::string_view name = requiredText(skin, "name", at);
        ref(out, name, child(at, "name"));
        // Collects one of the skin's name lists; a missing list is an empty one, and its count of
        // 0 is still written.
        const auto names = [&](const char* list) {
            std::vector<std::string_view> out2;
            if (const JsonValue* l = skin.find(list)) {
                const auto& elements = asArray(*l, child(at, list)).elements();
                for (std::size_t k = 0; k < elements.size(); ++k) {
                    const auto n = elements[k].text();
                    if (!n) refuse(item(child(at, list), k), "expected a name");
                    out2.push_back(*n);
                }
            }
            return out2;
        };
        // The bones come first, then IK, transform and path constraints, each list with its own
        // count. The names become indices, which is why the sections for all four run before this
        // one.
        const auto bones = names("bones");
        out.count(bones.size());
        for (std::size_t k = 0; k < bones.size(); ++k)
            out.count(static_cast<std::size_t>(bone(bones[k], item(child(at, "bones"), k))));
        const std::pair<const char*, const std::vector<std::string>*> lists[] = {
            {"ik", &ik_}, {"transform", &transform_}, {"path", &path_}};
        for (const auto& [list, known] : lists) {
            const auto listed = names(list);
            out.count(listed.size());
            for (std::size_t k = 0; k < listed.size(); ++k)
                out.count(static_cast<std::size_t>(constraint(*known, listed[k], list, item(child(at, list), k))));
        }
        skinAttachments(out, skin, at);
        // Recorded in the order written, default first, so that attachmentTimelines can use the
        // position as the skin's index.
        skins_.emplace_back(name, &skin);
    }
}

void Writer::eventsSection(Output& out) {
    const JsonValue* map = root_.find("events");
    if (!map) {
        out.count(0);
        return;
    }
    // Event keys refer to events by position, so events_ is filled in this same order and not in
    // the order of the tree.
    const auto events = jsOrder(asObject(*map, "events"));
    out.count(events.size());
    for (const JsonValue::Member* e : events) {
        const std::string at = child("events", e->name);
        const JsonValue& data = asObject(e->value, at);
        onlyKnown(data, {"int", "float", "string", "audio", "volume", "balance"}, at);
        ref(out, std::string_view(e->name), at);
        // Zig-zag, because the number may be negative; the bounds are those of a 32-bit int.
        out.signedVarint(wholeNumber(number(data, "int", 0, at), child(at, "int"), -2147483648.0, 2147483647.0));
        out.floating(number(data, "float", 0, at));
        const auto string = text(data, "string", at);
        // A missing string is written as an empty one, unlike the audio path below, where none is
        // written as 0.
        writeString(out, string ? *string : std::string_view(), child(at, "string"));
        const auto audio = text(data, "audio", at);
        writeString(out, audio, child(at, "audio"));
        // The reader expects a volume and a balance just when the audio path is not none, so both
        // must hang on the same test. An empty path counts as audio.
        if (audio) {
            out.floating(number(data, "volume", 1, at));
            out.floating(number(data, "balance", 0, at));
        }
        events_.push_back(e->name);
        eventHasAudio_.push_back(audio.has_value());
    }
}

// --- animations ---

namespace {

// Takes bytes from the top, red first: 0x11223344 with three channels writes 11 22 33 and drops
// the alpha.
void colorBytes(Output& out, std::uint32_t rgba, int channels) {
    for (int i = 0; i < channels; ++i) out.byte(static_cast<int>((rgba >> (24 - 8 * i)) & 0xff));
}

// A colour key has no fallback, so one without its colour is refused.
std::uint32_t keyColor(const JsonValue& key, const char* member, const std::string& at) {
    return rgba8888(requiredText(key, member, at), child(at, member));
}

}  // namespace

std::size_t Writer::slotTimelines(Output& out, const JsonValue& slotsMap, const std::string& path) {
    const auto index = [&](const std::string& name, const std::string& at) { return slot(name, at); };
    return ownedTimelines(out, slotsMap, path, index, [&](Output& list, const JsonValue::Member* t, const std::string& at) {
        if (t->value.isNull()) return false;  // the JSON reader skips it
        const auto& keys = asArray(t->value, at).elements();
        const std::string& kind = t->name;
        // This kind switches instead of blending, so it has no curves and no Bezier count. It is
        // also written when it has no keys, unlike the kinds below.
        if (kind == "attachment") {
            list.byte(0);
            list.count(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::string k = item(at, i);
                const JsonValue& key = asObject(keys[i], k);
                onlyKnown(key, {"time", "name"}, k);
                list.floating(number(key, "time", 0, k));
                // A key without a name writes 0, which empties the slot from that time on.
                ref(list, text(key, "name", k), child(k, "name"));
            }
            return true;
        }
        if (keys.empty()) refuse(at, "a timeline needs at least one key");
        // Colour keys: their channels as bytes, then the curve of the segment before.
        const auto colours = [&](int type, std::initializer_list<std::pair<const char*, int>> parts, int values) {
            list.byte(type);
            list.count(keys.size());
            // Each channel has handles of its own, so `values` must equal the sum of the channels
            // in `parts`: 4 + 3 = 7 for "rgba2".
            list.count(bezierCount(t->value, values));
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::string k = item(at, i);
                const JsonValue& key = asObject(keys[i], k);
                onlyKnown(key, {"time", "color", "light", "dark", "curve"}, k);
                list.floating(number(key, "time", 0, k));
                // The parts follow in the order listed, light before dark, with nothing between
                // them.
                for (const auto& [member, channels] : parts) colorBytes(list, keyColor(key, member, k), channels);
                if (i > 0) curve(list, keys[i - 1], values, item(at, i - 1));
            }
        };
        if (kind == "rgba") {
            colours(1, {{"color", 4}}, 4);
        } else if (kind == "rgb") {
            colours(2, {{"color", 3}}, 3);
        } else if (kind == "rgba2") {
            colours(3, {{"light", 4}, {"dark", 3}}, 7);
        } else if (kind == "rgb2") {
            colours(4, {{"light", 3}, {"dark", 3}}, 6);
        } else if (kind == "alpha") {
            list.byte(5);
            list.count(keys.size());
            list.count(bezierCount(t->value, 1));
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const std::string k = item(at, i);
                const JsonValue& key = asObject(keys[i], k);
                onlyKnown(key, {"time", "value", "curve"}, k);
                list.floating(number(key, "time", 0, k));
                // Clamped so that the product stays within a byte; 0.5 gives 127.5 and is rounded
                // to 128.
                const double alpha = std::clamp(number(key, "value", 0, k), 0.0, 1.0);
                list.byte(static_cast<int>(std::lround(alpha * 255)));
                if (i > 0) curve(list, keys[i - 1], 1, item(at, i - 1));
            }
        } else {
            refuse(at, "no Spine 4.1 slot timeline has this name");
        }
        return true;
    });
}

std::size_t Writer::boneTimelines(Output& out, const JsonValue& bonesMap, const std::string& path) {
    const auto index = [&](const std::string& name, const std::string& at) { return bone(name, at); };
    return ownedTimelines(out, bonesMap, path, index, [&](Output& list, const JsonValue::Member* t, const std::string& at) {
        const JsonValue& keys = asArray(t->value, at);
        int type = -1;
        // The position in the table is the type byte in the file, so its entries can't be
        // reordered freely.
        for (int i = 0; i < static_cast<int>(std::size(kSpineBoneTimelines)); ++i)
            if (t->name == kSpineBoneTimelines[i].name) type = i;
        if (type < 0) refuse(at, "no Spine 4.1 bone timeline has this name");
        const SpineTimelineType* kind = &kSpineBoneTimelines[type];
        // Comes after the name check, so an unknown timeline is refused even without keys, and
        // before the type byte, so `list` is still untouched when false is answered.
        if (keys.elements().empty()) return false;  // the JSON reader skips it
        list.byte(type);
        // The value a key has when it leaves one out depends on the timeline, so it comes from the
        // table.
        const double fallback = kind->fallback;
        if (type == 0) {
            // "angle", the 3.x name of the value, is written for older readers and read by none in 4.1.
            curveTimeline(list, keys, 1, at,
                          [](Output& o, const JsonValue& key, const std::string& k) {
                              o.floating(number(key, "value", 0, k));
                          },
                          {"time", "value", "angle", "curve"});
        } else if (kind->values == 1) {
            curveTimeline(list, keys, 1, at,
                          [fallback](Output& o, const JsonValue& key, const std::string& k) {
                              o.floating(number(key, "value", fallback, k));
                          },
                          {"time", "value", "curve"});
        } else {
            // Two values per key, so a curve here needs eight numbers and counts as two Beziers.
            curveTimeline(list, keys, 2, at,
                          [fallback](Output& o, const JsonValue& key, const std::string& k) {
                              o.floating(number(key, "x", fallback, k));
                              o.floating(number(key, "y", fallback, k));
                          },
                          {"time", "x", "y", "curve"});
        }
        return true;
    });
}

std::size_t Writer::ikTimelines(Output& out, const JsonValue& map, const std::string& path) {
    // A constraint has one timeline at most, so no count per owner is written and ownedTimelines
    // doesn't fit; the number of constraints with keys is also the number of timelines.
    Output body;
    std::size_t count = 0;
    for (const JsonValue::Member* c : jsOrder(asObject(map, path))) {
        const std::string at = child(path, c->name);
        const auto& keys = asArray(c->value, at).elements();
        if (keys.empty()) continue;
        body.count(static_cast<std::size_t>(constraint(ik_, c->name, "IK", at)));
        body.count(keys.size());
        // Mix and softness blend along curves; the three flags don't and are not counted.
        body.count(bezierCount(c->value, 2));
        // Per key: time, mix, softness, [the curve before], then its bend, compress and stretch.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string k = item(at, i);
            const JsonValue& key = asObject(keys[i], k);
            onlyKnown(key, {"time", "mix", "softness", "bendPositive", "compress", "stretch", "curve"}, k);
            body.floating(number(key, "time", 0, k));
            body.floating(number(key, "mix", 1, k));
            body.floating(number(key, "softness", 0, k));
            // curveTimeline can't be used because the flags follow the curve. For the first key
            // they come straight after softness.
            if (i > 0) curve(body, keys[i - 1], 2, item(at, i - 1));
            body.byte(flag(key, "bendPositive", true, k) ? 1 : -1);
            body.boolean(flag(key, "compress", false, k));
            body.boolean(flag(key, "stretch", false, k));
        }
        ++count;
    }
    out.count(count);
    out.append(body);
    return count;
}

std::size_t Writer::transformTimelines(Output& out, const JsonValue& map, const std::string& path) {
    Output body;
    std::size_t count = 0;
    for (const JsonValue::Member* c : jsOrder(asObject(map, path))) {
        const std::string at = child(path, c->name);
        const JsonValue& keys = asArray(c->value, at);
        if (keys.elements().empty()) continue;
        body.count(static_cast<std::size_t>(constraint(transform_, c->name, "transform", at)));
        // SkeletonJson 4.1 never takes a later key's mixShearY: every key holds
        // the first key's. The binary holds the same, so both read alike.
        const double firstShearY = number(asObject(keys.elements().front(), item(at, 0)), "mixShearY", 1, item(at, 0));
        // Six curved values: rotate, x, y, scale x, scale y and shear y. A curve therefore needs
        // 24 numbers.
        curveTimeline(body, keys, 6, at,
                      [firstShearY](Output& o, const JsonValue& key, const std::string& k) {
                          // The fallbacks match those of transformSection: y follows x within the
                          // same key and doesn't carry over from the key before.
                          const double mixX = number(key, "mixX", 1, k);
                          const double mixScaleX = number(key, "mixScaleX", 1, k);
                          o.floating(number(key, "mixRotate", 1, k));
                          o.floating(mixX);
                          o.floating(number(key, "mixY", mixX, k));
                          o.floating(mixScaleX);
                          o.floating(number(key, "mixScaleY", mixScaleX, k));
                          number(key, "mixShearY", 1, k);  // checked all the same
                          o.floating(firstShearY);
                      },
                      {"time", "mixRotate", "mixX", "mixY", "mixScaleX", "mixScaleY", "mixShearY", "curve"});
        ++count;
    }
    out.count(count);
    out.append(body);
    return count;
}

std::size_t Writer::pathTimelines(Output& out, const JsonValue& map, const std::string& path) {
    const auto index = [&](const std::string& name, const std::string& at) { return constraint(path_, name, "path", at); };
    return ownedTimelines(out, map, path, index, [&](Output& list, const JsonValue::Member* t, const std::string& tp) {
        const JsonValue& keys = asArray(t->value, tp);
        // Answered before anything goes into the list, as ownedTimelines requires. An unknown name
        // without keys is therefore passed over here, not refused.
        if (keys.elements().empty()) return false;
        if (t->name == "position" || t->name == "spacing") {
            // The type bytes are position 0, spacing 1 and mix 2.
            list.byte(t->name == "position" ? 0 : 1);
            curveTimeline(list, keys, 1, tp,
                          [](Output& o, const JsonValue& key, const std::string& k) {
                              o.floating(number(key, "value", 0, k));
                          },
                          {"time", "value", "curve"});
        } else if (t->name == "mix") {
            list.byte(2);
            // Three values per key, which pathMixes writes just as it does for the constraint
            // itself.
            curveTimeline(list, keys, 3, tp,
                          [](Output& o, const JsonValue& key, const std::string& k) { pathMixes(o, key, k); },
                          {"time", "mixRotate", "mixX", "mixY", "curve"});
        } else {
            refuse(tp, "no Spine 4.1 path timeline has this name");
        }
        return true;
    });
}

std::size_t Writer::attachmentTimelines(Output& out, const JsonValue& map, const std::string& path) {
    // The tree is nested skin, slot, attachment, timeline, and the first two levels are written
    // with a count before their contents. Each level fills its own buffer, which is appended only
    // if something was written to it.
    Output body;
    std::size_t skins = 0, timelines = 0;
    for (const JsonValue::Member* s : jsOrder(asObject(map, path))) {
        const std::string skinPath = child(path, s->name);
        std::optional<std::size_t> skinIndex;
        // The index is that of skins_, the file's order. The loop has no break, so the last skin
        // of that name is taken.
        for (std::size_t i = 0; i < skins_.size(); ++i)
            if (skins_[i].first == s->name) skinIndex = i;
        if (!skinIndex) refuse(skinPath, "no skin with attachments is called \"" + s->name + "\"");
        Output slotsOut;
        std::size_t slotCount = 0;
        for (const JsonValue::Member* sl : jsOrder(asObject(s->value, skinPath))) {
            const std::string slotPath = child(skinPath, sl->name);
            const int slotIndex = slot(sl->name, slotPath);
            Output entries;
            std::size_t entryCount = 0;
            for (const JsonValue::Member* a : jsOrder(asObject(sl->value, slotPath))) {
                const std::string attachmentPath = child(slotPath, a->name);
                for (const JsonValue::Member* t : jsOrder(asObject(a->value, attachmentPath))) {
                    const std::string at = child(attachmentPath, t->name);
                    const auto& keys = asArray(t->value, at).elements();
                    if (keys.empty()) continue;
                    // The attachment's name stands before each of its timelines, so one with both
                    // "deform" and "sequence" makes two entries. It is a string reference, not an
                    // index.
                    ref(entries, std::string_view(a->name), attachmentPath);
                    if (t->name == "deform") {
                        entries.byte(0);
                        entries.count(keys.size());
                        // A deform blends as a whole, with one curve for all its numbers.
                        entries.count(bezierCount(t->value, 1));
                        for (std::size_t i = 0; i < keys.size(); ++i) {
                            const std::string k = item(at, i);
                            const JsonValue& key = asObject(keys[i], k);
                            onlyKnown(key, {"time", "offset", "vertices", "curve"}, k);
                            entries.floating(number(key, "time", 0, k));
                            // The curve stands between the time and the vertices, and so must be
                            // written before the branches below that end a key early.
                            if (i > 0) curve(entries, keys[i - 1], 1, item(at, i - 1));
                            const JsonValue* v = key.find("vertices");
                            if (!v || v->isNull()) {
                                // No vertices means the setup shape: a count of 0 with no offset
                                // after it.
                                entries.count(0);
                                continue;
                            }
                            const auto& deltas = numbersOf(key, "vertices", k);
                            entries.count(deltas.size());
                            if (deltas.empty()) continue;
                            // The offset is written only when numbers follow. It says where in the
                            // list of vertex numbers they start, so a key may hold just the part
                            // that moves.
                            entries.count(static_cast<std::size_t>(
                                wholeNumber(number(key, "offset", 0, k), child(k, "offset"), 0, 1e8)));
                            for (const JsonValue& d : deltas) entries.floating(*d.number());
                        }
                    } else if (t->name == "sequence") {
                        entries.byte(1);
                        entries.count(keys.size());
                        double lastDelay = 0;
                        for (std::size_t i = 0; i < keys.size(); ++i) {
                            const std::string k = item(at, i);
                            const JsonValue& key = asObject(keys[i], k);
                            onlyKnown(key, {"time", "delay", "mode", "index"}, k);
                            // A key without a delay keeps the one before: 0.1, none, 0.2 is
                            // written as 0.1, 0.1, 0.2. The first key falls back to 0.
                            const double delay = number(key, "delay", lastDelay, k);
                            const auto mode = text(key, "mode", k);
                            const int modeIndex =
                                mode ? enumIndex(*mode, kSpineSequenceModes, child(k, "mode"))
                                     : 0;
                            // The limit leaves room for the shift below, as 1e8 times 16 is 1.6e9
                            // and fits 32 bits.
                            const int index = wholeNumber(number(key, "index", 0, k), child(k, "index"), 0, 1e8);
                            entries.floating(number(key, "time", 0, k));
                            // The mode takes the low four bits and the index the rest: mode 2 with
                            // index 3 is 2 + 48 = 50.
                            entries.int32(static_cast<std::uint32_t>(modeIndex) | static_cast<std::uint32_t>(index) << 4);
                            entries.floating(delay);
                            lastDelay = delay;
                        }
                    } else {
                        refuse(at, "no Spine 4.1 attachment timeline has this name");
                    }
                    ++entryCount;
                }
            }
            if (entryCount == 0) continue;
            slotsOut.count(static_cast<std::size_t>(slotIndex));
            slotsOut.count(entryCount);
            slotsOut.append(entries);
            ++slotCount;
            // Counts timelines, not slots, because the total that animation() writes is of
            // timelines.
            timelines += entryCount;
        }
        if (slotCount == 0) continue;
        body.count(*skinIndex);
        body.count(slotCount);
        body.append(slotsOut);
        ++skins;
    }
    out.count(skins);
    out.append(body);
    return timelines;
}

std::size_t Writer::drawOrderTimeline(Output& out, const JsonValue& list, const std::string& path) {
    const auto& keys = asArray(list, path).elements();
    out.count(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string k = item(path, i);
        const JsonValue& key = asObject(keys[i], k);
        onlyKnown(key, {"time", "offsets"}, k);
        out.floating(number(key, "time", 0, k));
        const JsonValue* offsets = key.find("offsets");
        if (!offsets || offsets->isNull()) {
            // Back to the setup order: no slot moves.
            out.count(0);
            continue;
        }
        const auto& entries = asArray(*offsets, child(k, "offsets")).elements();
        out.count(entries.size());
        // Starts below the first slot, so that slot 0 is accepted as the first entry.
        int previous = -1;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            const std::string e = item(child(k, "offsets"), j);
            const JsonValue& entry = asObject(entries[j], e);
            onlyKnown(entry, {"slot", "offset"}, e);
            const int index = slot(requiredText(entry, "slot", e), child(e, "slot"));
            // Each index must be above the one before, which also refuses a slot that is listed
            // twice.
            if (index <= previous) refuse(e, "offsets must list their slotList in setup order");
            previous = index;
            const int offset = wholeNumber(requiredNumber(entry, "offset", e), child(e, "offset"),
                                           -static_cast<double>(slots_.size()), static_cast<double>(slots_.size()));
            // With 5 slots, slot 3 can move by -3 to 1; an offset of 2 would put it at 5, past the
            // end.
            if (index + offset < 0 || index + offset >= static_cast<int>(slots_.size()))
                refuse(child(e, "offset"), "moves the slot outside the draw order");
            out.count(static_cast<std::size_t>(index));
            // A negative offset takes five bytes. The reader gets the same 32 bits back, so -1 is
            // still -1 when it is added to the slot's index.
            out.varint(static_cast<std::uint32_t>(offset));
        }
    }
    // All keys together are one timeline; without keys the count of 0 already written is all there
    // is.
    return keys.empty() ? 0 : 1;
}

std::size_t Writer::eventTimeline(Output& out, const JsonValue& list, const std::string& path) {
    const auto& keys = asArray(list, path).elements();
    out.count(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string k = item(path, i);
        const JsonValue& key = asObject(keys[i], k);
        onlyKnown(key, {"time", "name", "int", "float", "string", "volume", "balance"}, k);
        const std::string_view name = requiredText(key, "name", k);
        const int index = indexOf(events_, name);
        if (index < 0) refuse(child(k, "name"), "no event is called \"" + std::string(name) + "\"");
        // Both lookups must succeed here: `index` was found in events_, which eventsSection filled
        // from the members of this same object.
        const JsonValue& data = *root_.find("events")->find(name);
        out.floating(number(key, "time", 0, k));
        out.count(static_cast<std::size_t>(index));
        // A key without its own number takes the event's, and 0 if that has none either. The file
        // holds the resulting number in each key, so nothing marks it as inherited.
        out.signedVarint(wholeNumber(number(key, "int", number(data, "int", 0, k), k), child(k, "int"), -2147483648.0,
                                     2147483647.0));
        out.floating(number(key, "float", number(data, "float", 0, k), k));
        const auto string = text(key, "string", k);
        // Unlike the numbers, a missing string isn't filled in from the event. The flag false
        // tells the reader to use the event's own.
        out.boolean(string.has_value());
        if (string) writeString(out, *string, child(k, "string"));
        // Volume and balance fall back to 1 and 0, not to the event's own values. The test must
        // match the one in eventsSection, which decided whether the event has audio.
        if (eventHasAudio_[static_cast<std::size_t>(index)]) {
            out.floating(number(key, "volume", 1, k));
            out.floating(number(key, "balance", 0, k));
        }
    }
    return keys.empty() ? 0 : 1;
}

void Writer::animation(Output& out, std::string_view name, const JsonValue& map, const std::string& path) {
    asObject(map, path);
    onlyKnown(map, {"slots", "bones", "ik", "transform", "path", "attachments", "drawOrder", "events"}, path);
    static const JsonValue none = JsonValue::object();
    static const JsonValue noKeys = JsonValue::array();
    // A null section counts as missing. The fallbacks are static, as the lambda answers a
    // reference, and are empty, so every section still writes its count of 0.
    const auto member = [&](const char* n, const JsonValue& fallback) -> const JsonValue& {
        const JsonValue* v = map.find(n);
        return v && !v->isNull() ? *v : fallback;
    };
    // Buffered because the animation's name and the total of its timelines come before the
    // timelines.
    Output body;
    std::size_t timelines = 0;
    // This order is the file's, and nothing in the output marks where one group ends and the next
    // starts. Each call adds the number of its timelines, not of its owners.
    timelines += slotTimelines(body, member("slots", none), child(path, "slots"));
    timelines += boneTimelines(body, member("bones", none), child(path, "bones"));
    timelines += ikTimelines(body, member("ik", none), child(path, "ik"));
    timelines += transformTimelines(body, member("transform", none), child(path, "transform"));
    timelines += pathTimelines(body, member("path", none), child(path, "path"));
    timelines += attachmentTimelines(body, member("attachments", none), child(path, "attachments"));
    timelines += drawOrderTimeline(body, member("drawOrder", noKeys), child(path, "drawOrder"));
    timelines += eventTimeline(body, member("events", noKeys), child(path, "events"));
    // The name is written in place and not through the string table.
    writeString(out, name, path);
    out.count(timelines);
    out.append(body);
}

namespace {

// Whether the tree holds anything the binary form keeps only among its
// nonessential data (colours of bones and of non-drawn attachments, mesh
// edges and sizes, the skeleton's fps and folders).
bool hasNonessential(const JsonValue& root) {
    // Runs before the sections have checked the tree, so it tests each shape itself and passes
    // over what doesn't fit; the sections refuse that later.
    if (const JsonValue* skeleton = root.find("skeleton"); skeleton && skeleton->isObject())
        for (const char* n : {"fps", "images", "audio"})
            if (skeleton->find(n)) return true;
    if (const JsonValue* bones = root.find("bones"); bones && bones->isArray())
        for (const JsonValue& b : bones->elements())
            if (b.isObject() && b.find("color")) return true;
    if (const JsonValue* skins = root.find("skins"); skins && skins->isArray()) {
        for (const JsonValue& skin : skins->elements()) {
            // Walks skin, slot and entry, the same nesting that skinAttachments writes.
            const JsonValue* attachments = skin.isObject() ? skin.find("attachments") : nullptr;
            if (!attachments || !attachments->isObject()) continue;
            for (const auto& slot : attachments->members()) {
                if (!slot.value.isObject()) continue;
                for (const auto& entry : slot.value.members()) {
                    const JsonValue& a = entry.value;
                    if (!a.isObject()) continue;
                    const JsonValue* typeValue = a.find("type");
                    // An entry without a type is a region, as in attachment().
                    const std::string_view type = typeValue && typeValue->text() ? *typeValue->text() : "region";
                    if (type == "mesh" || type == "linkedmesh") {
                        // A mesh's colour doesn't count, since it is written in any case. For the
                        // other types except regions it is the colour that counts.
                        if (a.find("edges") || a.find("width") || a.find("height")) return true;
                    } else if (type != "region" && a.find("color")) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

}  // namespace

std::string Writer::write() {
    // An empty path makes a refused member show up by its bare name.
    onlyKnown(root_, {"skeleton", "bones", "slots", "ik", "transform", "path", "skins", "events", "animations"}, "");
    // Must come before header(), which writes the flag, and before all sections that test it.
    nonessential_ = hasNonessential(root_);
    Output head, body;
    header(head);
    // The order is the file's and also that of the lookups: slots need bones, constraints need
    // bones and slots, skins need all of them, and animations need skins and events too.
    bonesSection(body);
    slotsSection(body);
    ikSection(body);
    transformSection(body);
    pathSection(body);
    skinsSection(body);
    eventsSection(body);
    const JsonValue* animations = root_.find("animations");
    if (!animations) {
        body.count(0);
    } else {
        const auto list = jsOrder(asObject(*animations, "animations"));
        body.count(list.size());
        // Runs last among the sections; its timelines can still add strings to the table, for
        // instance the attachment names in slot keys.
        for (const JsonValue::Member* a : list) animation(body, a->name, a->value, child("animations", a->name));
    }
    // The string table comes between the header and the bones, once every name is known.
    Output table;
    // No section may run after this point, as a string it added would be missing from the table
    // while its reference is in the body.
    table.count(strings_.size());
    for (const std::string& s : strings_) writeString(table, s, "strings");
    std::string out;
    out.reserve(head.bytes.size() + table.bytes.size() + body.bytes.size());
    out += head.bytes;
    out += table.bytes;
    out += body.bytes;
    return out;
}

}  // namespace

// Puts a new bone above all bones without a parent, because bonesSection accepts a single root.
// Answers whether the tree was changed: false leaves it as it was, be it that there are fewer than
// two roots or that the bones are not a list of objects.
bool giveSkeletonOneRoot(JsonValue& skeleton) {
    JsonValue* bones = skeleton.find("bones");
    if (!bones || !bones->isArray()) return false;
    std::size_t roots = 0;
    std::unordered_map<std::string, bool> names;
    for (const JsonValue& bone : bones->elements()) {
        if (!bone.isObject()) return false;
        if (!bone.find("parent")) ++roots;
        if (const JsonValue* name = bone.find("name"); name && name->text()) names[std::string(*name->text())] = true;
    }
    if (roots < 2) return false;
    std::string root = "root";
    // Looks for a name no bone has yet: "root", then "root_2", "root_3" and so on.
    for (int n = 2; names.count(root); ++n) root = "root_" + std::to_string(n);
    JsonValue list = JsonValue::array();
    JsonValue top = JsonValue::object();
    // The new bone has just a name, so it sits at the origin without a turn or scale and the old
    // roots keep their places.
    top.add("name", root);
    // It goes first, so that the old roots find their parent before them, as the binary requires.
    // The other bones keep their order.
    list.push(std::move(top));
    for (const JsonValue& bone : bones->elements()) {
        // A bone that already has a parent is copied unchanged.
        if (bone.find("parent")) {
            list.push(bone);
            continue;
        }
        // The parent goes right after the name, where the export puts it.
        JsonValue child = JsonValue::object();
        for (const JsonValue::Member& member : bone.members()) {
            child.add(member.name, member.value);
            if (member.name == "name") child.add("parent", root);
        }
        list.push(std::move(child));
    }
    *bones = std::move(list);
    return true;
}

// A refusal leaves no partial bytes: the sections write to buffers inside write(), which are gone
// once the exception leaves it. Other exceptions, such as running out of memory, pass through to
// the caller.
Result<std::string> encodeSpineBinary(const JsonValue& skeleton) {
    try {
        Writer writer(skeleton);
        return Result<std::string>::success(writer.write());
    } catch (const Refusal& refusal) {
        return Result<std::string>::failure("the binary skeleton cannot be written: " + refusal.text);
    }
}

}  // namespace rigwell
