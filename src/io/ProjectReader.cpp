// Reading a project text: parse with a bounded depth, then check every known
// member before anything is taken, so a bad file is refused whole.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "host/LargeText.h"
#include "io/DataUrl.h"
#include "io/ForeignText.h"
#include "io/JsonTree.h"
#include "io/JsonWriter.h"
#include "io/MemberPath.h"
#include "io/ProjectFile.h"
#include "io/ProjectSpineExport.h"
#include "model/BoneWorld.h"
#include "model/BoneKeyTables.h"
#include "model/TrackKinds.h"
#include "model/AnimationStore.h"

namespace rigwell {

namespace {

using Json = JsonTree::Value;

// Handed to the parser as its depth limit, so a text nested deeper fails in parse() and the
// readers below need no depth check of their own.
constexpr std::size_t kMaxNesting = 256;
constexpr double kMaxId = std::numeric_limits<int>::max() - 1;  // the counter after it must still fit

// Where a member sits, for the error message: bones[3].x. Rendered only on failure.
using Where = MemberPath;

// Words for the "found" half of a refusal. The switch has no default case; a number leaves it by
// break and is answered by the last return.
std::string kindOf(Json value) {
    switch (value.kind()) {
        case JsonKind::Null: return "null";
        case JsonKind::Boolean: return "a boolean";
        case JsonKind::Text: return "text";
        case JsonKind::Array: return "an array";
        case JsonKind::Object: return "an object";
        case JsonKind::Number: break;
    }
    return "a number";
}

// Prints a number for a message. appendJsonNumber gives null for anything not finite, which would
// tell the user nothing, so that one result is replaced by the name of the value.
std::string numberText(double value) {
    std::string out;
    appendJsonNumber(out, value);
    return out == "null" ? std::string(std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity") : out;
}

// Thrown at the first offending member; caught once, at the top.
struct Refusal {
    // The finished sentence for the user, path included where there is one; readProjectText hands
    // it on unchanged.
    std::string message;
};

// The only place here that joins the path with both halves of the message. As it never returns,
// the callers need no else after a check: the line after a refuse() may rely on the condition
// having held.
[[noreturn]] void refuse(const Where& where, const std::string& expected, const std::string& found) {
    throw Refusal{where.text() + ": expected " + expected + ", found " + found};
}

// Every numeric reader below goes through here, so they can compare, truncate and cast without
// thinking of NaN or infinity.
double number(Json value, const Where& where) {
    if (value.kind() != JsonKind::Number) refuse(where, "a number", kindOf(value));
    // Asked before the value itself is used, so that a literal beyond the range of a double, such
    // as 1e999, is shown with the digits the file has.
    if (const auto digits = value.overflowedNumber()) refuse(where, "a number", std::string(*digits) + ", which is too large");
    const double d = value.number();
    if (!std::isfinite(d)) refuse(where, "a finite number", numberText(d));
    return d;
}

// A decimal member. The writer stores a number that is not finite as null;
// such a member counts as missing and keeps its default, so that every file
// we save opens again.
template <class Field>
void readNumber(Field& field, Json value, const Where& where) {
    // Returning early leaves the field as the caller initialised it. Field can also be an
    // optional, as the key length in readWholeRecords is, and then null leaves it empty.
    if (value.isNull()) return;
    field = number(value, where);
}

// An image's natural size in pixels. Drawing scales by it, and a size no
// picture has (1e300) only overflows there.
constexpr double kMaxImageSide = 1'000'000;

// Unlike readNumber this has a range: 0 and 1000000 pass, -1 and 1000001 are refused. Null still
// keeps the default.
void readSize(double& field, Json value, const Where& where) {
    if (value.isNull()) return;
    const double d = number(value, where);
    if (d < 0 || d > kMaxImageSide) refuse(where, "a size from 0 to 1000000", numberText(d));
    field = d;
}

// Accepts any spelling of a whole value, so 3.0 and 3e0 both give 3, while 2.5 is refused.
int wholeNumber(Json value, const Where& where) {
    const double d = number(value, where);
    if (d != std::trunc(d)) refuse(where, "a whole number", numberText(d));
    // Must come before the cast, because converting a double outside the range of int is undefined
    // behaviour. Both limits are exact as doubles, so the comparison does not round.
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        refuse(where, "a whole number from -2147483648 to 2147483647", numberText(d));
    return static_cast<int>(d);
}

// Playback steps by 1000 / fps ms and the timeline spans duration frames;
// neither works below one, and no player or encoder runs at thousands of
// frames a second.
constexpr int kMaxFps = 1000;

// Reads a count with a lower bound of 1 and an upper bound chosen by the caller: kMaxFps for fps,
// kMaxDuration for durations. With most = 1000, the values 1 and 1000 pass, while 0, 1.5 and 1001
// are refused. The check against most also keeps the cast in range.
int countFromOne(Json value, const Where& where, int most = std::numeric_limits<int>::max()) {
    const double d = number(value, where);
    if (d != std::trunc(d)) refuse(where, "a whole number", numberText(d));
    if (d < 1 || d > most) refuse(where, "a whole number from 1 to " + std::to_string(most), numberText(d));
    return static_cast<int>(d);
}

// Ids may be 0, so absence cannot be seen from the number; the record readers keep a hasId flag
// for that. The largest id taken is 2147483646, one below the largest int.
int id(Json value, const Where& where) {
    const double d = number(value, where);
    if (d != std::trunc(d) || d < 0) refuse(where, "a non-negative whole number", numberText(d));
    if (d > kMaxId) refuse(where, "a whole number from 0 to 2147483646", numberText(d));
    return static_cast<int>(d);
}

// Copies the characters, since the document outlives the parsed text. Null is refused here;
// members that may be null use textOrNull.
std::string text(Json value, const Where& where) {
    if (value.kind() != JsonKind::Text) refuse(where, "text", kindOf(value));
    return std::string(value.text());
}

// Null gives an empty optional and "" gives an empty string, so the two stay distinct for the
// caller.
std::optional<std::string> textOrNull(Json value, const Where& where) {
    if (value.isNull()) return std::nullopt;
    if (value.kind() != JsonKind::Text) refuse(where, "text or null", kindOf(value));
    return std::string(value.text());
}

// One bulk copy out of the text; the result is shared from here on.
SharedText dataUrl(Json value, const Where& where) {
    if (value.kind() != JsonKind::Text) refuse(where, "a data: URL", kindOf(value));
    // The text itself is not quoted in the message, as it can be megabytes long.
    if (!isDataUrl(value.text())) refuse(where, "a data: URL", "other text");
    std::string url;
    // Room for the whole URL is reserved first, so that the append fills one buffer and never has
    // to grow and copy it again.
    reserveLargeText(url, value.text().size());
    url.append(value.text());
    return makeSharedText(std::move(url));
}

SharedText dataUrlOrNull(Json value, const Where& where) {
    if (value.isNull()) return nullptr;
    // dataUrl checks the kind as well; asking here first only lets the message say that null would
    // have been accepted.
    if (value.kind() != JsonKind::Text) refuse(where, "a data: URL or null", kindOf(value));
    return dataUrl(value, where);
}

// The members in name order, a repeated name standing once with its last
// value: the order in which a record's members are checked, so the first
// offending one does not depend on the order in the text.
class Members {
public:
    // Keeps a view, not a copy: the members belong to the JsonTree, which must outlive this
    // object.
    explicit Members(std::span<const JsonTree::Member> members) : members_(members) {}

    template <class Visit>
    void each(Visit&& visit) const {
        // Compares neighbours only, so it relies on equal names lying next to each other, in the
        // order of the text. For x = 1, x = 2, y = 3 the first entry is skipped because the next
        // has its name, and the visitor sees x = 2 and y = 3. The visitor therefore meets each
        // name once, which lets the record readers append to lists without clearing them.
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (i + 1 < members_.size() && members_[i + 1].name == members_[i].name) continue;
            visit(members_[i].name, members_[i].value);
        }
    }

private:
    std::span<const JsonTree::Member> members_;
};

// The kind is checked before members() is called, so the callers can chain each() directly onto
// the result.
Members object(Json value, const Where& where) {
    if (value.kind() != JsonKind::Object) refuse(where, "an object", kindOf(value));
    return Members(value.members());
}

// Returns the value it was given, so that a reader can check it and go on in one expression. An
// empty array passes; readers that need elements check that themselves.
Json array(Json value, const Where& where) {
    if (value.kind() != JsonKind::Array) refuse(where, "an array", kindOf(value));
    return value;
}

// A member name that is a whole number in canonical form ("7", "-2"; not "07").
std::optional<long long> wholeName(std::string_view name) {
    // Only one spelling per number is accepted, so two different member names can never mean the
    // same bone, slot or frame. The maps filled from these names depend on that: no entry silently
    // replaces another.
    std::string_view digits = name;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // Ten digits are enough for every int, and the largest such number, 9999999999, fits a long
    // long, so the loop below cannot overflow. The value may still exceed an int; the callers
    // check their own range.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    // Refuses "07" and "00", while "0" alone passes.
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The name cannot be empty here, because the digits left after the sign were not.
    if (name.front() == '-') {
        if (value == 0) return std::nullopt;  // "-0"
        value = -value;
    }
    return value;
}

// Reads the members of `record` that `fields` knows; the rest are ignored.
template <class Fields>
void readMembers(Json record, const Where& where, Fields&& fields) {
    // The path passed to `fields` is a temporary on the stack that points to `where`. It lives
    // until the call returns, so a callback may hand it down or extend it but must not keep it.
    object(record, where).each([&](std::string_view name, Json value) { fields(name, value, where.member(name)); });
}

// Fills in one member of a pose and leaves the rest, so a record that gives only x keeps the
// defaults for the others. An unknown name matches no branch and is ignored. Setup poses and
// whole-record keys share this.
void readPose(std::string_view name, Json value, const Where& at, BonePose& pose) {
    if (name == "x") readNumber(pose.x, value, at);
    else if (name == "y") readNumber(pose.y, value, at);
    else if (name == "rotation") readNumber(pose.rotation, value, at);
    else if (name == "scaleX") readNumber(pose.scaleX, value, at);
    else if (name == "scaleY") readNumber(pose.scaleY, value, at);
    else if (name == "shearX") readNumber(pose.shearX, value, at);
    else if (name == "shearY") readNumber(pose.shearY, value, at);
}
// The members of a bone record that say how it takes its parent's transform.
void readTransformModel(Bone& bone, std::string_view name, Json value, const Where& at) {
    // Takes the names that readBone does not know; a name unknown here too is ignored.
    if (name == "shearX") readNumber(bone.shearX, value, at);
    else if (name == "shearY") readNumber(bone.shearY, value, at);
    else if (name == "inherit") {
        // The accepted words are listed from inheritWords(), so the message follows that list.
        // Three words a, b and c would read "a, b or c": nothing before the first, a comma before
        // the middle one, "or" before the last.
        const auto words = inheritWords();
        std::string expected = "an inheritance mode (";
        for (std::size_t i = 0; i < words.size(); ++i)
            expected += std::string(i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + std::string(words[i]);
        expected += ")";
        // There is no exemption for null here, unlike for the shear members: a bone that names a
        // mode must name a known one.
        if (value.kind() != JsonKind::Text) refuse(at, expected, kindOf(value));
        const auto mode = inheritByWord(value.text());
        if (!mode) refuse(at, expected, "\"" + std::string(value.text()) + "\"");
        bone.inherit = *mode;
    }
}

Bone readBone(Json record, const Where& where) {
    Bone bone;
    // Needed because 0 is a valid id: the value alone cannot show whether the member was there.
    bool hasId = false;
    // Null is treated by type. The decimal members keep their defaults, a null parentId means the
    // bone has no parent, and id, name and skinId refuse null.
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "id") bone.id = id(value, at), hasId = true;
        else if (name == "name") bone.name = text(value, at);
        else if (name == "parentId") bone.parentId = value.isNull() ? std::nullopt : std::optional<BoneId>(id(value, at));
        else if (name == "x") readNumber(bone.x, value, at);
        else if (name == "y") readNumber(bone.y, value, at);
        else if (name == "rotation") readNumber(bone.rotation, value, at);
        else if (name == "length") readNumber(bone.length, value, at);
        else if (name == "scaleX") readNumber(bone.scaleX, value, at);
        else if (name == "scaleY") readNumber(bone.scaleY, value, at);
        else if (name == "skinId") bone.skinId = id(value, at);
        else if (name == "_wx") readNumber(bone._wx, value, at);
        else if (name == "_wy") readNumber(bone._wy, value, at);
        else if (name == "_wrot") readNumber(bone._wrot, value, at);
        else readTransformModel(bone, name, value, at);
    });
    // Checked after the loop, when every member has been seen. The path names the member that is
    // missing, as in "bones[3].id: expected a non-negative whole number, found nothing".
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    return bone;
}

Skin readSkin(Json record, const Where& where) {
    Skin skin;
    bool hasId = false;
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "id") skin.id = id(value, at), hasId = true;
        else if (name == "name") skin.name = text(value, at);
        else if (name == "color") skin.color = text(value, at);
    });
    // As with bones, an id cannot be defaulted, because activeSkinId and the skinId of a bone
    // refer to it.
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    return skin;
}

// A colour text "rrggbbaa" (or "rrggbb").
Rgba colorText(Json value, const Where& where, bool withAlpha) {
    const char* expected = withAlpha ? "a colour \"rrggbbaa\"" : "a colour \"rrggbb\"";
    if (value.kind() != JsonKind::Text) refuse(where, expected, kindOf(value));
    // The parser for colours takes no alpha flag, so the length decides: with withAlpha false,
    // "a1b2c3" passes and "a1b2c3d4" is refused, as its last two digits would otherwise be dropped
    // without a word.
    const auto color = parseHexColor(value.text());
    if (!color || (!withAlpha && value.text().size() != 6))
        refuse(where, expected, "\"" + std::string(value.text()) + "\"");
    return *color;
}

// The members of how a slot looks and where it is drawn.
void readSlotLook(Slot& slot, std::string_view name, Json value, const Where& at) {
    if (name == "tint") slot.tint = colorText(value, at, true);
    else if (name == "dark") slot.dark = colorText(value, at, false);
    else if (name == "blend") {
        // A value that is not text and a word that is not a mode both end as an empty optional, so
        // one refusal serves both; it quotes the word or names the kind found.
        const auto mode = value.kind() == JsonKind::Text ? blendByWord(value.text()) : std::nullopt;
        if (!mode)
            refuse(at, "a blend mode (normal, additive, multiply or screen)",
                   value.kind() == JsonKind::Text ? "\"" + std::string(value.text()) + "\"" : kindOf(value));
        slot.blend = *mode;
    } else if (name == "drawIndex") {
        // Separate from drawOrder in readSlot, which may be negative: this one is a position, so
        // it starts at 0.
        const int index = wholeNumber(value, at);
        if (index < 0) refuse(at, "a place in the draw order, 0 or more", std::to_string(index));
        slot.drawIndex = index;
    }
}

Slot readSlot(Json record, const Where& where) {
    Slot slot;
    bool hasId = false;
    // Names the slot record does not know itself go on to readSlotLook. A null attachmentName is
    // accepted and leaves the slot without one.
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "id") slot.id = id(value, at), hasId = true;
        else if (name == "name") slot.name = text(value, at);
        else if (name == "boneId") slot.boneId = id(value, at);
        else if (name == "color") slot.color = text(value, at);
        else if (name == "attachmentName") slot.attachmentName = textOrNull(value, at);
        else if (name == "drawOrder") slot.drawOrder = wholeNumber(value, at);
        else readSlotLook(slot, name, value, at);
    });
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    return slot;
}

// A polygon as [x0, y0, x1, y1, ...].
std::vector<Point> readVertices(Json value, const Where& where) {
    const Json list = array(value, where);
    // Checked before the vector is sized: with an odd count, size / 2 rounds down and the last x
    // would be written one past the end.
    if (list.size() % 2 != 0)
        refuse(where, "x and y for every vertex (an even count of numbers)", std::to_string(list.size()) + " numbers");
    std::vector<Point> vertices(list.size() / 2);
    // Even positions are x and odd ones y, both of vertex i / 2: in [5, 6, 7, 8] the 7 at i = 2
    // becomes x of vertex 1.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const double v = number(list.element(i), where.element(i));
        (i % 2 == 0 ? vertices[i / 2].x : vertices[i / 2].y) = v;
    }
    return vertices;
}

RegionSequence readSequence(Json value, const Where& where) {
    RegionSequence sequence;
    readMembers(value, where, [&](std::string_view name, Json v, const Where& at) {
        // The digit count is clamped rather than refused, so 12 is read as 9 and -1 as 0. The
        // setup index is only stored here and checked once the number of images is known.
        if (name == "start") sequence.start = wholeNumber(v, at);
        else if (name == "digits") sequence.digits = std::clamp(wholeNumber(v, at), 0, 9);
        else if (name == "setup") sequence.setupIndex = wholeNumber(v, at);
        else if (name == "images") {
            const Json list = array(v, at);
            for (std::size_t i = 0; i < list.size(); ++i) {
                SequenceImage image;
                // Paths continue from the array element, so a bad image is reported as, say,
                // "sequence.images[2].imageData" after the path of its attachment.
                readMembers(list.element(i), at.element(i), [&](std::string_view member, Json m, const Where& w) {
                    if (member == "imagePath") image.imagePath = text(m, w);
                    else if (member == "imageData") image.imageData = dataUrlOrNull(m, w);
                });
                sequence.images.push_back(std::move(image));
            }
        }
    });
    // Must come before the index check, whose message subtracts 1 from the image count; with no
    // image that would wrap around to a huge number.
    if (sequence.images.empty()) refuse(where.member("images"), "one image or more", "none");
    // With three images the setup index may be 0, 1 or 2. A missing setup member keeps the default
    // and goes through the same check.
    if (sequence.setupIndex < 0 || sequence.setupIndex >= static_cast<int>(sequence.images.size()))
        refuse(where.member("setup"), "an image index from 0 to " + std::to_string(sequence.images.size() - 1),
               std::to_string(sequence.setupIndex));
    return sequence;
}

// --- meshes: their geometry, and the link of a linked mesh ---

std::vector<double> numberList(Json value, const Where& where) {
    // Called for its check alone. An empty array gives an empty list, so a reader that needs
    // numbers must look at the size itself.
    array(value, where);
    std::vector<double> out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) out.push_back(number(value.element(i), where.element(i)));
    return out;
}

bool boolean(Json value, const Where& where) {
    if (value.kind() != JsonKind::Boolean) refuse(where, "true or false", kindOf(value));
    return value.boolean();
}

// A vertex index of a mesh of `count` vertices.
int vertexIndex(double value, std::size_t count, const Where& where) {
    // Taken as a double because the lists come from numberList; the check makes the cast exact.
    // For 4 vertices, 0 to 3 pass and 4 or 1.5 are refused. The count == 0 case only keeps the
    // message from subtracting below zero.
    if (value != std::trunc(value) || value < 0 || value >= static_cast<double>(count))
        refuse(where, "a vertex index from 0 to " + std::to_string(count == 0 ? 0 : count - 1), numberText(value));
    return static_cast<int>(value);
}

// Works in two stages. The loop only collects the lists, because members arrive in name order,
// edges and triangles before vertices, and an index cannot be checked until the vertex count is
// known. The checks follow in an order where each relies on the ones before. A square has 8
// numbers in vertices and in uvs, count 4, hull 4, and triangles [0, 1, 2, 0, 2, 3].
std::shared_ptr<const MeshData> readMesh(Json value, const Where& where) {
    // Filled in here and returned as a pointer to const: copies of the attachment share one
    // MeshData, which must not change under them.
    auto mesh = std::make_shared<MeshData>();
    std::vector<double> vertices, uvs, triangles, edges;
    // Keeps the parsed value, not numbers, since each element is a list of its own. Empty means
    // the mesh has no weights; an empty array in the file is different, and is refused below for
    // not matching the vertex count.
    std::optional<Json> weights;
    bool hasHull = false;
    readMembers(value, where, [&](std::string_view name, Json v, const Where& at) {
        if (name == "id") mesh->id = id(v, at);
        else if (name == "vertices") vertices = numberList(v, at);
        else if (name == "uvs") uvs = numberList(v, at);
        else if (name == "triangles") triangles = numberList(v, at);
        else if (name == "hull") mesh->hull = wholeNumber(v, at), hasHull = true;
        else if (name == "edges") edges = numberList(v, at);
        else if (name == "weights" && !v.isNull()) weights = array(v, at);
    });
    if (vertices.size() % 2 != 0) refuse(where.member("vertices"), "x, y for each vertex", "an odd count");
    const std::size_t count = vertices.size() / 2;
    // Has to hold before the loop below, which reads both lists with the same indices.
    if (uvs.size() != vertices.size())
        refuse(where.member("uvs"), std::to_string(vertices.size()) + " numbers, u, v for each vertex",
               std::to_string(uvs.size()));
    for (std::size_t i = 0; i < count; ++i) {
        mesh->vertices.push_back({vertices[2 * i], vertices[2 * i + 1]});
        mesh->uvs.push_back({uvs[2 * i], uvs[2 * i + 1]});
    }
    // A hull is required and has no default. Passing this check also means that count is at least
    // 3, so the index ranges in the messages below are never empty.
    if (!hasHull || mesh->hull < 3 || static_cast<std::size_t>(mesh->hull) > count)
        refuse(where.member("hull"), "a vertex count from 3 to " + std::to_string(count),
               hasHull ? std::to_string(mesh->hull) : "nothing");
    if (triangles.size() % 3 != 0)
        refuse(where.member("triangles"), "three vertex indices per triangle", std::to_string(triangles.size()) + " numbers");
    // The paths are built from temporaries that point to one another. They last until the end of
    // this whole statement, which is long enough for refuse(); storing such a chain in a variable
    // would leave it pointing to a parent that is gone.
    for (std::size_t i = 0; i < triangles.size(); i += 3)
        mesh->triangles.push_back({vertexIndex(triangles[i], count, where.member("triangles").element(i)),
                                   vertexIndex(triangles[i + 1], count, where.member("triangles").element(i + 1)),
                                   vertexIndex(triangles[i + 2], count, where.member("triangles").element(i + 2))});
    if (edges.size() % 2 != 0) refuse(where.member("edges"), "two vertex indices per edge", "an odd count");
    for (std::size_t i = 0; i < edges.size(); i += 2)
        mesh->edges.push_back({vertexIndex(edges[i], count, where.member("edges").element(i)),
                               vertexIndex(edges[i + 1], count, where.member("edges").element(i + 1))});
    if (weights) {
        const Where at = where.member("weights");
        // The lists are matched to the vertices by position, so there must be exactly one for
        // each, in the same order.
        if (weights->size() != count)
            refuse(at, "one list of influences per vertex, " + std::to_string(count) + " in all",
                   std::to_string(weights->size()));
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<double> flat = numberList(weights->element(i), at.element(i));
            // Four numbers make one influence: [7, 1.5, 0, 0.75, 8, -2, 3, 0.25] ties the vertex
            // to bone 7 with weight 0.75 and to bone 8 with weight 0.25. A vertex needs at least
            // one influence, so an empty list is refused.
            if (flat.empty() || flat.size() % 4 != 0 || flat.size() / 4 > kMaxInfluences)
                refuse(at.element(i), "1 to 4 influences, each bone id, x, y, weight",
                       std::to_string(flat.size()) + " numbers");
            std::vector<MeshInfluence> influences;
            for (std::size_t j = 0; j < flat.size(); j += 4) {
                // Repeats the rule of id() because the value is already a plain double here. The
                // refusals point at the number itself, j for the bone and j + 3 for the weight.
                if (flat[j] != std::trunc(flat[j]) || flat[j] < 0 || flat[j] > kMaxId)
                    refuse(at.element(i).element(j), "a bone id", numberText(flat[j]));
                if (flat[j + 3] < 0) refuse(at.element(i).element(j + 3), "a weight from 0", numberText(flat[j + 3]));
                // Weights are taken as written, without being scaled to a sum of 1.
                influences.push_back({static_cast<BoneId>(flat[j]), flat[j + 1], flat[j + 2], flat[j + 3]});
            }
            mesh->weights.push_back(std::move(influences));
        }
    }
    return mesh;
}

std::shared_ptr<const MeshLink> readMeshLink(Json value, const Where& where) {
    auto link = std::make_shared<MeshLink>();
    // The parent is given by name, so it has no number whose absence would show; the flag tells a
    // missing member from an empty name.
    bool hasParent = false;
    readMembers(value, where, [&](std::string_view name, Json v, const Where& at) {
        if (name == "parent") link->parent = text(v, at), hasParent = true;
        else if (name == "sharesDeform") link->sharesDeform = boolean(v, at);
        else if (name == "id") link->id = id(v, at);
        else if (name == "skin") link->skin = id(v, at);
    });
    if (!hasParent) refuse(where.member("parent"), "the name of the mesh it links to", "nothing");
    return link;
}

// A linked mesh names its parent's skin only among the skins there are.
void checkLinkSkins(const ProjectDocument& document, const Where& where) {
    // Needs the finished document, as the skins a link may name stand in another top-level member.
    if (!document.attachments) return;
    for (std::size_t i = 0; i < document.attachments->size(); ++i) {
        const Attachment& a = (*document.attachments)[i];
        // A link without a skin, or with 0 for the default skin, needs no lookup.
        if (!a.link || !a.link->skin || *a.link->skin == 0) continue;
        // A file without attachmentSkins knows no skin but the default, so any other id is refused
        // then.
        const bool known = document.attachmentSkins && findAttachmentSkin(*document.attachmentSkins, *a.link->skin);
        if (!known)
            refuse(where.member("attachments").element(i).member("link").member("skin"),
                   "0 (the default skin) or the id of a skin in attachmentSkins", std::to_string(*a.link->skin));
    }
}

Attachment readAttachment(Json record, const Where& where) {
    Attachment attachment;
    // The inner null check for sequence sits in braces, because without them the next else would
    // belong to it. A null mesh or link matches no branch and so counts as missing.
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "slotId") attachment.slotId = id(value, at);
        else if (name == "name") attachment.name = text(value, at);
        else if (name == "type") attachment.type = text(value, at);
        else if (name == "imagePath") attachment.imagePath = text(value, at);
        else if (name == "imageData") attachment.imageData = dataUrlOrNull(value, at);
        else if (name == "width") readSize(attachment.width, value, at);
        else if (name == "height") readSize(attachment.height, value, at);
        else if (name == "x") readNumber(attachment.x, value, at);
        else if (name == "y") readNumber(attachment.y, value, at);
        else if (name == "rotation") readNumber(attachment.rotation, value, at);
        else if (name == "scaleX") readNumber(attachment.scaleX, value, at);
        else if (name == "scaleY") readNumber(attachment.scaleY, value, at);
        else if (name == "skin") attachment.skin = id(value, at);
        else if (name == "vertices") attachment.vertices = readVertices(value, at);
        else if (name == "sequence") { if (!value.isNull()) attachment.sequence = readSequence(value, at); }
        else if (name == "mesh" && !value.isNull()) attachment.mesh = readMesh(value, at);
        else if (name == "link" && !value.isNull()) attachment.link = readMeshLink(value, at);
    });
    // Asked after the loop, since the type and the data it calls for are separate members and
    // either can come first.
    if (attachment.type == "mesh" && !attachment.mesh) refuse(where.member("mesh"), "the mesh's geometry", "nothing");
    if (attachment.type == "linkedmesh" && !attachment.link)
        refuse(where.member("link"), "the mesh it links to", "nothing");
    // Data that does not fit the type is dropped, so later code sees a mesh only on "mesh" and a
    // link only on "linkedmesh". It was still read, so a malformed one is refused even where it
    // would have been dropped.
    if (attachment.type != "mesh") attachment.mesh = nullptr;
    if (attachment.type != "linkedmesh") attachment.link = nullptr;
    return attachment;
}

AttachmentSkin readAttachmentSkin(Json record, const Where& where) {
    AttachmentSkin skin;
    bool hasId = false;
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "id") skin.id = id(value, at), hasId = true;
        else if (name == "name") skin.name = text(value, at);
    });
    // Id 0 stands for the default skin, which has no record, so a listed skin starts at 1.
    if (!hasId || skin.id == 0) refuse(where.member("id"), "a whole number from 1", hasId ? "0" : "nothing");
    // The name of the default skin is reserved for the same reason: a listed skin of that name
    // could not be told from it.
    if (skin.name.empty() || skin.name == kDefaultSkinName)
        refuse(where.member("name"), "a skin name other than \"default\"", skin.name.empty() ? "nothing" : "\"default\"");
    return skin;
}

EventDefinition readEventDefinition(Json record, const Where& where) {
    EventDefinition event;
    bool hasId = false;
    // Out-of-range sound values are clamped, not refused: a volume of 1.7 is read as 1 and a
    // balance of -3 as -1. A null volume means 1, a null balance 0 and a null string empty text,
    // while a null int is refused.
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "id") event.id = id(value, at), hasId = true;
        else if (name == "name") event.name = text(value, at);
        else if (name == "int") event.intValue = wholeNumber(value, at);
        else if (name == "float") readNumber(event.floatValue, value, at);
        else if (name == "string") event.text = value.isNull() ? std::string() : text(value, at);
        else if (name == "audioName") event.audioName = textOrNull(value, at);
        else if (name == "audioData") event.audioData = dataUrlOrNull(value, at);
        else if (name == "volume") event.volume = value.isNull() ? 1.0 : std::clamp(number(value, at), 0.0, 1.0);
        else if (name == "balance") event.balance = value.isNull() ? 0.0 : std::clamp(number(value, at), -1.0, 1.0);
    });
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    // Catches both a missing name and an empty one, as the field starts out empty.
    if (event.name.empty()) refuse(where.member("name"), "a non-empty name", "nothing");
    return event;
}

IkConstraint readIkConstraint(Json record, const Where& where) {
    IkConstraint c;
    // Three flags, because 0 is a valid bone id and a valid constraint id, so the fields cannot
    // show by themselves whether they were set.
    bool hasId = false, hasBones = false, hasTarget = false;
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "id") c.id = id(value, at), hasId = true;
        else if (name == "name") c.name = text(value, at);
        else if (name == "bones") {
            const Json list = array(value, at);
            if (list.size() < 1 || list.size() > 2)
                refuse(at, "one bone id or two (a parent and its child)", std::to_string(list.size()) + " elements");
            // Can append without clearing, because Members visits a repeated "bones" only once,
            // with its last value.
            for (std::size_t i = 0; i < list.size(); ++i) c.bones.push_back(id(list.element(i), at.element(i)));
            hasBones = true;
        }
        else if (name == "target") c.target = id(value, at), hasTarget = true;
        else if (name == "mix") readNumber(c.mix, value, at);
        else if (name == "softness") readNumber(c.softness, value, at);
        else if (name == "bend") {
            // Read as a whole number first, so 0.5 is refused as not whole and 0 as neither
            // direction.
            const int bend = wholeNumber(value, at);
            if (bend != 1 && bend != -1) refuse(at, "1 or -1", std::to_string(bend));
            c.bend = bend;
        }
        else if (name == "compress") c.compress = boolean(value, at);
        else if (name == "stretch") c.stretch = boolean(value, at);
        else if (name == "uniform") c.uniform = boolean(value, at);
    });
    // Reported in this order when several are missing: id, bones, target, name. The mix, softness,
    // bend and three switches may be absent and keep their defaults.
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    if (!hasBones) refuse(where.member("bones"), "one bone id or two (a parent and its child)", "nothing");
    if (!hasTarget) refuse(where.member("target"), "a bone id", "nothing");
    if (c.name.empty()) refuse(where.member("name"), "a non-empty name", "empty text or nothing");
    return c;
}

// The constraints name bones of the file, and no two share an id or a name.
void checkIkConstraints(const std::vector<IkConstraint>& list, const std::vector<Bone>& bones, const Where& where) {
    // A plain scan of the bones for each id. An empty bone list knows none, so a file with
    // constraints but no bones is refused.
    const auto known = [&](BoneId id) {
        return std::any_of(bones.begin(), bones.end(), [id](const Bone& b) { return b.id == id; });
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Where at = where.element(i);
        for (std::size_t b = 0; b < list[i].bones.size(); ++b)
            if (!known(list[i].bones[b]))
                refuse(at.member("bones").element(b), "the id of a bone of the project",
                       std::to_string(list[i].bones[b]));
        if (!known(list[i].target)) refuse(at.member("target"), "the id of a bone of the project",
                                           std::to_string(list[i].target));
        // Compares with the earlier constraints only, so each pair is looked at once and the later
        // of two equals is named. If ik[2] repeats the id of ik[0], the path is ik[2].id and the
        // message points back to ik[0].
        for (std::size_t j = 0; j < i; ++j) {
            if (list[j].id == list[i].id)
                refuse(at.member("id"), "an id no other constraint has",
                       std::to_string(list[i].id) + ", the id of ik[" + std::to_string(j) + "]");
            if (list[j].name == list[i].name)
                refuse(at.member("name"), "a name no other constraint has",
                       "\"" + list[i].name + "\", the name of ik[" + std::to_string(j) + "]");
        }
    }
}

// Reads an array in order, handing each element its own path. The first element refused ends it by
// exception, so a list is never returned half read.
template <class T, class ReadOne>
std::vector<T> readList(Json value, const Where& where, ReadOne readOne) {
    const Json elements = array(value, where);
    std::vector<T> list;
    list.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) list.push_back(readOne(elements.element(i), where.element(i)));
    return list;
}

BoneId boneIdName(std::string_view name, const Where& at) {
    const auto value = wholeName(name);
    // Same range as id(), for ids that stand as member names: "7" gives 7, while "-1", "07" and
    // "2147483647" are refused. The cast relies on this check.
    if (!value || *value < 0 || *value > kMaxId)
        refuse(at, "a bone id as the member name", "\"" + std::string(name) + "\"");
    return static_cast<BoneId>(*value);
}

std::map<BoneId, BonePose> readSetupPose(Json value, const Where& where) {
    // An empty object gives an empty map, which loadProjectDocument treats like no setup pose at
    // all.
    std::map<BoneId, BonePose> setupPose;
    object(value, where).each([&](std::string_view name, Json entry) {
        const Where at = where.member(name);
        const BoneId bone = boneIdName(name, at);
        BonePose pose;
        readMembers(entry, at, [&](std::string_view member, Json v, const Where& w) { readPose(member, v, w, pose); });
        // Stored only after the whole entry is read. No earlier entry is overwritten, since each
        // bone id has just one accepted spelling.
        setupPose[bone] = pose;
    });
    return setupPose;
}

constexpr const char* kCurveExpected = "\"stepped\" or four finite numbers [x1, y1, x2, y2]";

// A key's ease: absent or null for linear, "stepped", or the Bezier handles
// with both x handles in [0, 1].
KeyCurve readCurve(Json value, const Where& where, const std::string& expected = kCurveExpected) {
    // The text "stepped" is the only word taken; linear is written as null or left out.
    if (value.isNull()) return KeyCurve::linear();
    if (value.kind() == JsonKind::Text) {
        if (value.text() == "stepped") return KeyCurve::stepped();
        refuse(where, expected, "\"" + std::string(value.text()) + "\"");
    }
    if (value.kind() != JsonKind::Array) refuse(where, expected, kindOf(value));
    // An array is always one Bezier here; readCurves sorts out the form with one curve per
    // component before it calls this.
    if (value.size() != 4) refuse(where, expected, std::to_string(value.size()) + " elements");
    double handles[4];
    for (std::size_t i = 0; i < 4; ++i) handles[i] = number(value.element(i), where.element(i));
    // Only the x handles, at 0 and 2, are limited: with both in [0, 1] time never runs backwards
    // along the curve. The y handles may lie outside, so [0.25, -0.5, 0.75, 1.5] is accepted and
    // overshoots.
    for (std::size_t i : {std::size_t{0}, std::size_t{2}})
        if (handles[i] < 0 || handles[i] > 1) refuse(where.element(i), "a number from 0 to 1", numberText(handles[i]));
    return KeyCurve::bezier(handles[0], handles[1], handles[2], handles[3]);
}

int frameName(std::string_view name, const Where& at) {
    // Negative frames are accepted. wholeName lets ten digits through, so "2147483648" gets this
    // far and is refused by the range.
    const auto frame = wholeName(name);
    if (!frame || *frame < std::numeric_limits<int>::min() || *frame > std::numeric_limits<int>::max())
        refuse(at, "a whole frame number as the member name", "\"" + std::string(name) + "\"");
    return static_cast<int>(*frame);
}

SlotKeyTable readSlotKeys(Json value, const Where& where) {
    SlotKeyTable table;
    object(value, where).each([&](std::string_view name, Json frames) {
        const Where slotAt = where.member(name);
        const auto slot = wholeName(name);
        if (!slot || *slot < 0 || *slot > kMaxId)
            refuse(slotAt, "a slot id as the member name", "\"" + std::string(name) + "\"");
        SlotKeys keys;
        object(frames, slotAt).each([&](std::string_view frame, Json entry) {
            const Where at = slotAt.member(frame);
            // textOrNull would refuse the same values; asking first gives a message that speaks of
            // attachment names.
            if (!entry.isNull() && entry.kind() != JsonKind::Text) refuse(at, "an attachment name or null", kindOf(entry));
            // A null entry is a key of its own, with an empty optional as its value, which differs
            // from having no key at that frame.
            keys[frameName(frame, at)] = textOrNull(entry, at);
        });
        table[static_cast<SlotId>(*slot)] = std::move(keys);
    });
    return table;
}

// --- version 1.3: tracks, read through the kind table ---

std::string withArticle(std::string_view word) {
    // Goes by the first letter alone, which is enough for the words it is given: "attachment"
    // takes "an" and "slot" takes "a".
    const bool vowel = !word.empty() && std::string_view("aeiou").find(word.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(word);
}

const char* targetWord(TrackTarget target) {
    switch (target) {
        case TrackTarget::Bone: return "bone";
        case TrackTarget::Slot: return "slot";
        case TrackTarget::Constraint: return "constraint";
        case TrackTarget::Skeleton: return "skeleton";
        case TrackTarget::Mesh: return "mesh";
    }
    return "";
}

// "a bone track kind (rotate, translate, scale or length)", from the table.
std::string kindsExpected(TrackTarget target) {
    // Collected first, because the joining word depends on how many there are: " or " before the
    // last, a comma before the others. As the words come from trackKinds(), a kind added there
    // appears in the message.
    std::vector<std::string_view> words;
    for (const TrackKindInfo& kind : trackKinds())
        if (kind.target == target) words.push_back(kind.word);
    std::string list;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
        list += words[i];
    }
    return std::string("a ") + targetWord(target) + " track kind (" + list + ")";
}

std::string curvesExpected(const TrackKindInfo& kind) {
    return "\"stepped\", four finite numbers [x1, y1, x2, y2] or one curve (or null) per component, " +
           std::to_string(kind.components) + " in all";
}

// A stepped key holds every component (as the runtime steps a whole key), so
// "stepped" stands for the key, never for one component.
constexpr const char* kComponentCurveExpected = "null or four finite numbers [x1, y1, x2, y2]";

// A key's curves: absent or null for linear, "stepped", one Bezier for every
// component, or one Bezier (or null) per component.
void readCurves(const TrackKindInfo& kind, Json value, const Where& where, Key& key) {
    const std::string expected = curvesExpected(kind);
    // Everything but an array is one ease for the whole key, so null, "stepped" and values of a
    // wrong kind all go to readCurve, which also words the refusal.
    if (value.kind() != JsonKind::Array) return key.setCurve(readCurve(value, where, expected));
    // An array of four can mean two things when a kind has four components. The first element
    // decides: a number makes it one Bezier for the key, while an array or null makes it a list of
    // curves.
    if (value.size() == 4 && value.element(0).kind() == JsonKind::Number)
        return key.setCurve(readCurve(value, where, expected));
    // From here on it is a list with one entry per component. For a kind with two, [null, [0.25,
    // 0, 0.75, 1]] leaves the first linear and eases the second.
    if (value.size() != static_cast<std::size_t>(kind.components))
        refuse(where, expected, std::to_string(value.size()) + " elements");
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Json element = value.element(i);
        // readCurve would accept "stepped", so text has to be stopped before it is called.
        if (element.kind() == JsonKind::Text)
            refuse(where.element(i), kComponentCurveExpected, "\"" + std::string(element.text()) + "\"");
        key.setCurve(static_cast<int>(i), readCurve(element, where.element(i), kComponentCurveExpected));
    }
}

// A key that holds a list: the ids, in order (a draw order: slot ids, back to front).
Key readListKey(const TrackKindInfo& kind, Json entry, const Where& at) {
    const std::string expected = "an array of slot ids for the " + std::string(kind.word) + " key";
    if (entry.kind() != JsonKind::Array) refuse(at, expected, kindOf(entry));
    auto list = std::make_shared<KeyMore>();
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const Json element = entry.element(i);
        // id() would refuse it too, but with "a number" as the expected thing; this names what is
        // meant.
        if (element.kind() != JsonKind::Number) refuse(at.element(i), "a slot id", kindOf(element));
        list->numbers.push_back(id(element, at.element(i)));
    }
    Key key;
    // The list hangs on the key through a shared pointer, so it is filled completely before it is
    // attached.
    key.value.more = std::move(list);
    key.setCurve(KeyCurve::stepped());  // an order holds until the next key
    return key;
}

// Declared ahead because readSkeletonTrack calls it and stands before its definition.
Key readTrackKey(const TrackKindInfo& kind, Json entry, const Where& at);

// Frame -> key of the skeleton's one track of that kind, into `tracks`.
void readSkeletonTrack(const TrackKindInfo& kind, Json value, const Where& where, Tracks& tracks) {
    TrackKeys keys;
    object(value, where).each([&](std::string_view frame, Json entry) {
        const Where at = where.member(frame);
        // The right side of an assignment is evaluated first, so when both the key and its frame
        // name are bad, the key is the one reported.
        keys[frameName(frame, at)] = readTrackKey(kind, entry, at);
    });
    // There is one skeleton, so its tracks have target id 0 where bones, slots and the others use
    // the id from the file.
    tracks.set({kind.kind, 0}, std::move(keys));
}

Key readTrackKey(const TrackKindInfo& kind, Json entry, const Where& at) {
    Key key;
    // Dispatches on the shape the kind table gives: a bare name, a bare list of ids, or an object
    // of components, possibly with a list and a curve. The first two have no curve member and are
    // set to stepped.
    if (kind.named) {
        if (!entry.isNull() && entry.kind() != JsonKind::Text)
            refuse(at, withArticle(kind.word) + " name or null", kindOf(entry));
        key.value.name = textOrNull(entry, at);
        key.setCurve(KeyCurve::stepped());  // a name holds until the next key
        return key;
    }
    // A bare list (the draw order's ids); a list under a member is read with the rest.
    if (kind.listed && kind.members[0].empty()) return readListKey(kind, entry, at);
    const auto components = static_cast<std::size_t>(kind.components);
    // Every number first, so that a curve read before some of them reaches them all.
    for (std::size_t i = 0; i < components; ++i) key.value.set(static_cast<int>(i), kind.defaults[i]);
    readMembers(entry, at, [&](std::string_view member, Json v, const Where& w) {
        // Tested before the components, because members[0] names the list for such a kind. A null
        // list leaves the key without one.
        if (kind.listed && member == kind.members[0]) {
            if (!v.isNull()) key.value.setList(numberList(v, w));
            return;
        }
        for (std::size_t i = 0; i < components; ++i) {
            if (member != kind.members[i]) continue;
            // Starts from the default, so a null component gives the same key as a missing one.
            double read = kind.defaults[i];
            readNumber(read, v, w);
            return key.value.set(static_cast<int>(i), read);
        }
        // Reached only when no component has this name. For a kind without curves, a "curve"
        // member is ignored like any unknown one.
        if (kind.curved && member == "curve") readCurves(kind, v, w, key);
    });
    return key;
}

// Target id -> kind word -> frame -> key, into `tracks`.
void readTracks(Json value, const Where& where, TrackTarget target, Tracks& tracks) {
    // Three nested levels, each adding its part to the path, so a bad key is reported with its
    // target, kind and frame, as in bones["3"].rotate["10"]. The same code serves each target that
    // has ids; only the table lookup and the wording depend on it.
    object(value, where).each([&](std::string_view name, Json kinds) {
        const Where idAt = where.member(name);
        const auto id = wholeName(name);
        if (!id || *id < 0 || *id > kMaxId)
            refuse(idAt, withArticle(targetWord(target)) + " id as the member name", "\"" + std::string(name) + "\"");
        object(kinds, idAt).each([&](std::string_view word, Json frames) {
            const Where kindAt = idAt.member(word);
            const TrackKindInfo* kind = trackKindByWord(target, word);
            // Stricter than for other unknown members: ignoring the word would drop a whole track
            // of keys from the animation.
            if (!kind) refuse(kindAt, kindsExpected(target), "\"" + std::string(word) + "\"");
            TrackKeys keys;
            object(frames, kindAt).each([&](std::string_view frame, Json entry) {
                const Where at = kindAt.member(frame);
                keys[frameName(frame, at)] = readTrackKey(*kind, entry, at);
            });
            // One track for each target and kind, set once all its keys have been read.
            tracks.set({kind->kind, static_cast<int>(*id)}, std::move(keys));
        });
    });
}

// An animation's events: frame -> {"event": id, and the values the key has of its own}.
void readEventTrack(Json value, const Where& where, Tracks& tracks) {
    TrackKeys keys;
    object(value, where).each([&](std::string_view frame, Json entry) {
        const Where at = where.member(frame);
        EventKey key;
        bool hasEvent = false;
        readMembers(entry, at, [&](std::string_view name, Json v, const Where& w) {
            // A null value leaves its flag clear, so the key does not count as having that value
            // of its own. A null event counts as missing and is refused below.
            if (v.isNull()) return;
            if (name == "event") key.event = id(v, w), hasEvent = true;
            else if (name == "int") key.intValue = wholeNumber(v, w), key.own |= kOwnInt;
            else if (name == "float") key.floatValue = number(v, w), key.own |= kOwnFloat;
            else if (name == "string") key.text = text(v, w), key.own |= kOwnText;
        });
        // Every key must say which event it fires, and 0 can be an id, hence the flag.
        if (!hasEvent) refuse(at.member("event"), "the id of an event", "nothing");
        keys[frameName(frame, at)] = makeEventKey(key);
    });
    tracks.set(kEventTrack, std::move(keys));
}

KeyframeTable readKeyframes(Json value, const Where& where);
void readKeyframeTracks(Json value, const Where& where, WholeRecordTracks& tracks);

// `tracksForm`: a 1.3 file, whose animations hold tracks under "bones" and
// "slots"; earlier files hold whole-record keys under "keyframes" and "slotKeys".
Animation readAnimation(Json record, const Where& where, bool tracksForm) {
    Animation animation;
    bool hasName = false;
    // Whole-record keys are gathered here and become tracks only after the loop, because slot keys
    // are a separate member and both are needed for that step.
    WholeRecordTracks keyframes;
    SlotKeyTable slotKeys;
    readMembers(record, where, [&](std::string_view name, Json value, const Where& at) {
        if (name == "name") animation.name = text(value, at), hasName = true;
        else if (name == "duration") animation.duration = countFromOne(value, at, kMaxDuration);
        else if (tracksForm) {
            // Applies to the track members only: a null name or duration has already been refused
            // by the branches above.
            if (value.isNull()) return;
            if (name == "bones") readTracks(value, at, TrackTarget::Bone, animation.tracks);
            else if (name == "slots") readTracks(value, at, TrackTarget::Slot, animation.tracks);
            else if (name == "events") readEventTrack(value, at, animation.tracks);
            else if (name == "constraints") readTracks(value, at, TrackTarget::Constraint, animation.tracks);
            else if (const TrackKindInfo* kind = trackKindByWord(TrackTarget::Skeleton, name))
                readSkeletonTrack(*kind, value, at, animation.tracks);
            else if (name == "meshes") readTracks(value, at, TrackTarget::Mesh, animation.tracks);
            else if (name == "keyframes") refuse(at, "bone keys under \"bones\" in a 1.3 file", "1.2 keyframes");
            else if (name == "slotKeys") refuse(at, "slot keys under \"slots\" in a 1.3 file", "1.2 slot keys");
        }
        else if (name == "keyframes") { if (!value.isNull()) readKeyframeTracks(value, at, keyframes); }
        else if (name == "slotKeys") { if (!value.isNull()) slotKeys = readSlotKeys(value, at); }
    });
    // Consumes the collected records. In a 1.3 file this must not run, as it would replace the
    // tracks just read with empty ones.
    if (!tracksForm) animation.tracks = std::move(keyframes).take(slotKeys);
    if (!hasName) refuse(where.member("name"), "a non-empty name", "nothing");
    if (animation.name.empty()) refuse(where.member("name"), "a non-empty name", "empty text");
    return animation;
}

std::vector<Animation> readAnimations(Json value, const Where& where, bool tracksForm) {
    std::vector<Animation> list = readList<Animation>(
        value, where, [&](Json record, const Where& at) { return readAnimation(record, at, tracksForm); });
    // An empty list is refused, so whoever gets a document with animations can count on a first
    // one.
    if (list.empty()) refuse(where, "a non-empty array of animations", "an empty array");
    // Each pair is compared once, and the later animation is named as the offender with a pointer
    // to the earlier one.
    for (std::size_t i = 1; i < list.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (list[i].name == list[j].name)
                refuse(where.element(i).member("name"), "a name no other animation has",
                       "\"" + list[i].name + "\", the name of animations[" + std::to_string(j) + "]");
    return list;
}

// Bone id -> frame -> whole record: calls each(bone, records) for every
// bone in member order, its records in member order too (no two name the
// same frame).
template <class Each>
void readWholeRecords(Json value, const Where& where, Each&& each) {
    // One buffer for all bones, cleared for each, so its memory is reused. The callback gets a
    // reference that holds only during the call and must copy what it wants to keep.
    std::vector<std::pair<int, Keyframe>> records;
    object(value, where).each([&](std::string_view name, Json frames) {
        const Where boneAt = where.member(name);
        const BoneId bone = boneIdName(name, boneAt);
        records.clear();
        object(frames, boneAt).each([&](std::string_view frameText, Json entry) {
            const Where at = boneAt.member(frameText);
            const int frame = frameName(frameText, at);
            BonePose pose;
            // Stays empty when the record gives no length, so a key without one differs from a key
            // with length 0.
            std::optional<double> length;
            KeyCurve curve;
            readMembers(entry, at, [&](std::string_view member, Json v, const Where& w) {
                if (member == "length") readNumber(length, v, w);
                else if (member == "curve") curve = readCurve(v, w);
                else readPose(member, v, w, pose);
            });
            records.emplace_back(frame, Keyframe(pose, length, curve));
        });
        // Called also for a bone whose frame object is empty, with no records.
        each(bone, std::as_const(records));
    });
}

KeyframeTable readKeyframes(Json value, const Where& where) {
    KeyframeTable table;
    readWholeRecords(value, where, [&](BoneId bone, const std::vector<std::pair<int, Keyframe>>& records) {
        BoneKeys keys;
        // The hint pays off when frames come in ascending order. Names sorted as text can put "10"
        // before "2"; a wrong hint costs only time, and the key still lands in its place.
        for (const auto& [frame, record] : records) keys.emplace_hint(keys.end(), frame, record);
        table.set(bone, std::move(keys));
    });
    return table;
}

// A 1.2 animation's whole records as tracks, with no table between.
void readKeyframeTracks(Json value, const Where& where, WholeRecordTracks& tracks) {
    // The kind is asked only to keep members() off other values; readWholeRecords makes the real
    // check and refuses with the path. A repeated bone makes the count too high, which merely
    // reserves more.
    if (value.kind() == JsonKind::Object) tracks.reserve(value.members().size());
    readWholeRecords(value, where, [&](BoneId bone, const std::vector<std::pair<int, Keyframe>>& records) {
        tracks.add(bone, records);
    });
}

SpineExportSettings spineExportSettings(Json value, const Where& where) {
    // That reader reports through a Result, so its error is turned into a Refusal to leave by the
    // same way as the others. The path has to be rendered up front here, even when nothing fails.
    auto settings = readSpineExportSettings(value, where.text());
    if (!settings) throw Refusal{settings.error()};
    return settings.value();
}

ProjectDocument readDocument(Json root) {
    // The root of every path: no parent and an empty name.
    const Where top;
    if (root.kind() != JsonKind::Object) throw Refusal{"the project must be a JSON object, found " + kindOf(root)};
    ProjectDocument document;
    // The version decides how the animations read; members come in name order, so look it up first.
    bool tracksForm = false;
    // Exactly the 1.3 version text selects the track form; any other version, or none, reads
    // animations as whole records. A version that is not text is passed over here and refused by
    // the second pass.
    Members(root.members()).each([&](std::string_view name, Json value) {
        if (name == "version" && value.kind() == JsonKind::Text) tracksForm = value.text() == kProjectVersionTracks;
    });
    Members(root.members()).each([&](std::string_view name, Json value) {
        const Where at = top.member(name);
        // Leaves the optional empty, so loadProjectDocument supplies the default. This also means
        // the readers below are never handed null for a top-level member.
        if (value.isNull()) return;  // a null member counts as missing
        if (name == "version") document.version = text(value, at);
        else if (name == "bones") document.bones = readList<Bone>(value, at, readBone);
        else if (name == "skins") document.skins = readList<Skin>(value, at, readSkin);
        else if (name == "activeSkinId") document.activeSkinId = id(value, at);
        else if (name == "setupPose") document.setupPose = readSetupPose(value, at);
        else if (name == "slots") document.slots = readList<Slot>(value, at, readSlot);
        else if (name == "attachments") document.attachments = readList<Attachment>(value, at, readAttachment);
        else if (name == "attachmentSkins")
            document.attachmentSkins = readList<AttachmentSkin>(value, at, readAttachmentSkin);
        else if (name == "events") document.events = readList<EventDefinition>(value, at, readEventDefinition);
        else if (name == "ik") document.ik = readList<IkConstraint>(value, at, readIkConstraint);
        else if (name == "keyframes") document.keyframes = readKeyframes(value, at);
        else if (name == "duration") document.duration = countFromOne(value, at, kMaxDuration);
        else if (name == "animations") document.animations = readAnimations(value, at, tracksForm);
        else if (name == "fps") document.fps = countFromOne(value, at, kMaxFps);
        else if (name == "backgroundImage") document.backgroundImage = dataUrlOrNull(value, at);
        else if (name == "audioData") document.audioData = dataUrlOrNull(value, at);
        else if (name == "audioName") document.audioName = textOrNull(value, at);
        else if (name == "audioVolume") document.audioVolume = std::clamp(number(value, at), 0.0, 1.0);
        else if (name == "audioOffsetFrames") document.audioOffsetFrames = wholeNumber(value, at);
        else if (name == "spineExport") document.spineExport = spineExportSettings(value, at);
    });
    // The checks across members wait until all of them are read, since the members come in name
    // order and not in order of dependence.
    checkLinkSkins(document, top);
    if (document.ik) {
        // Refused even when the list is empty. The version shown falls back to 1.1 for a file that
        // states none.
        if (!tracksForm) refuse(top.member("ik"), "IK constraints in a 1.3 file", "a " + document.version.value_or("1.1") + " file");
        // With no bones member an empty list stands in, and every constraint is then refused for
        // naming an unknown bone.
        checkIkConstraints(*document.ik, document.bones ? *document.bones : std::vector<Bone>{}, top.member("ik"));
    }
    // Both later versions must bring animations. A file of another version may lack them, and then
    // its keyframes and duration make up the single animation on loading.
    if ((document.version == kProjectVersionAnimations || tracksForm) && !document.animations)
        refuse(top.member("animations"), "a non-empty array of animations", "nothing");
    return document;
}

std::string projectTooLarge(std::size_t bytes) {
    // The size is rounded up to whole megabytes: one byte over the limit reads "2049 MB, larger
    // than the 2048 MB". Rounded down, it would claim that 2048 is larger than 2048.
    return "the project is " + std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB, larger than the " +
           std::to_string(kMaxProjectFileBytes >> 20) + " MB a project may be";
}

}  // namespace

Result<ProjectDocument> readProjectText(std::string&& taken) {
    std::string text = std::move(taken);  // freed on return, before the caller goes on
    // Comes before any reserve or parse, so an oversized text costs no further memory.
    if (text.size() > kMaxProjectFileBytes) return Result<ProjectDocument>::failure(projectTooLarge(text.size()));
    // The parser reads a little past the end; a buffer without room for that is copied once.
    if (text.capacity() - text.size() < JsonTree::kReadAhead) text.reserve(text.size() + JsonTree::kReadAhead);
    // Declared after text, so it is destroyed before the buffer it reads from. The text must not
    // change or move while the tree is in use.
    JsonTree tree;
    // The capacity is passed along so the parser knows how far it may read. When notAProject has a
    // message for the text, that one is shown in place of the parser's error.
    if (auto error = tree.parse(text, text.capacity(), kMaxNesting))
        return Result<ProjectDocument>::failure(notAProject(text).value_or(std::move(*error)));
    // The readers throw from deep inside nested callbacks; this is where the exception becomes a
    // failed Result. A document half filled by then is discarded, so the caller gets a complete
    // one or none.
    try {
        return Result<ProjectDocument>::success(readDocument(tree.root()));
    } catch (const Refusal& refusal) {
        return Result<ProjectDocument>::failure(refusal.message);
    }
}

Result<ProjectDocument> readProjectText(std::string_view text) {
    // Checked here as well, so that a text over the limit is refused before it is copied.
    if (text.size() > kMaxProjectFileBytes) return Result<ProjectDocument>::failure(projectTooLarge(text.size()));
    std::string copy;
    // Room for the parser's read-ahead is reserved along with the text, so the overload that takes
    // the string over need not grow it and copy a second time.
    copy.reserve(text.size() + JsonTree::kReadAhead);
    copy.append(text);
    return readProjectText(std::move(copy));
}

// Without this overload a string literal would be ambiguous, as it converts equally well to
// std::string and std::string_view. The pointer must not be null.
Result<ProjectDocument> readProjectText(const char* text) { return readProjectText(std::string_view(text)); }

}  // namespace rigwell
