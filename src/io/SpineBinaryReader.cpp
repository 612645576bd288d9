/*
 * Turns the bytes of a Spine 4.1 binary skeleton into the JSON tree that describes the same
 * skeleton, leaving out members that hold their default. Input walks the bytes once from front to
 * back and decodes numbers and strings; Reader calls it section by section and builds the tree.
 * The form has no section markers, so each read must consume exactly what the file holds there, or
 * everything after it is misread. Names gathered in early sections resolve the indices in later
 * ones, which fixes the order of the section calls. A read that fails throws Refusal, which
 * readSpineBinary turns into a failed Result.
 */
#include "io/SpineBinaryReader.h"

#include "io/SpineBinaryNames.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rigwell {

namespace {

// Thrown by Input::fail and Input::ends with the finished message and caught in readSpineBinary,
// so the section readers need no error returns of their own.
struct Refusal {
    std::string text;
};

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The shortest decimal that reads back as `f`, as a double: the JSON then
// holds 0.1 where the file holds the float nearest 0.1.
double shortest(float f) {
    // Below 2^24 in size a whole float converts to the same double exactly, so the trip through
    // text is spared for the many 0s, 1s and whole coordinates.
    if (std::abs(f) < 16777216.0f && f == std::trunc(f)) return f;
    char buf[32];
    const auto printed = std::to_chars(buf, buf + sizeof buf, f);
    // Starting from `f` leaves a usable value should from_chars store nothing. Callers pass finite
    // numbers, as Input::floating has refused infinities and NaN by then.
    double d = f;
    std::from_chars(buf, printed.ptr, d);
    return d;
}

// Gives exactly `digits` lower-case digits, padded with zeros on the left, filling from the last
// digit backwards: hex(0xff, 6) is "0000ff". Bits above the requested digits are dropped.
std::string hex(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xf];
    return out;
}

// JavaScript's Number.prototype.toString(16) of a 32-bit signed integer.
std::string jsHex(std::int32_t value) {
    // Widened to 64 bits first, because the lowest 32-bit value has no positive counterpart in 32
    // bits and negating it there would overflow.
    std::int64_t v = value;
    const bool negative = v < 0;
    if (negative) v = -v;
    std::string digits;
    // The body runs at least once, so zero gives "0" and not an empty text. There is no padding:
    // 26 gives "1a" and -26 gives "-1a".
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[v & 0xf]);
        v >>= 4;
    } while (v != 0);
    return negative ? "-" + digits : digits;
}

// Writes one code point as one to four bytes of UTF-8. U+20AC, for example, takes the three-byte
// branch and gives e2 82 ac. It does not look for surrogate halves; the caller in Input::string
// joins or refuses them beforehand.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

// The bytes, read as BinaryInput reads them: big-endian, bounds checked,
// every refusal naming the byte it stopped at and what was being read.
class Input {
public:
    Input(std::string_view bytes, std::string_view name) : bytes_(bytes), name_(name) {}

    std::string context;  // what is being read, for messages
    // The string table, filled by Reader::header before any reference into it is read. It must not
    // grow after that, since stringRef hands out views of its elements.
    std::vector<std::string> strings;

    // Callers note this before a read, so that a refusal can point at the first byte of the
    // offending item instead of the byte after it.
    std::size_t at() const { return pos_; }

    // Builds messages of the form `name at byte 12: a timeline with no keys, in animation "walk"`.
    // The last part comes from `context`, so callers keep that up to date before they read.
    [[noreturn]] void fail(std::size_t at, const std::string& what) const {
        std::string text = std::string(name_) + " at byte " + std::to_string(at) + ": " + what;
        if (!context.empty()) text += ", in " + context;
        throw Refusal{std::move(text)};
    }
    // For input that stops too early. An empty context means that the header is still being read,
    // since Reader::header sets the context for the first time when it reaches the string table.
    [[noreturn]] void ends(std::size_t at) const {
        throw Refusal{std::string(name_) + " at byte " + std::to_string(at) + ": the file ends inside " +
                      (context.empty() ? std::string("the header") : context)};
    }

    void need(std::size_t n) const {
        // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n might for a
        // huge n.
        if (bytes_.size() - pos_ < n) ends(pos_);
    }
    std::uint8_t unsignedByte() {
        need(1);
        return static_cast<std::uint8_t>(bytes_[pos_++]);
    }
    std::int8_t byte() { return static_cast<std::int8_t>(unsignedByte()); }
    bool boolean() { return byte() != 0; }
    std::int16_t int16() {
        need(2);
        // Going through unsigned bytes keeps a byte of 0x80 or more from being sign-extended into
        // the higher bits when it is shifted and joined.
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes_.data() + pos_);
        pos_ += 2;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
    }
    std::uint32_t uint32() {
        need(4);
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes_.data() + pos_);
        pos_ += 4;
        return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
               static_cast<std::uint32_t>(p[2]) << 8 | p[3];
    }
    std::int32_t int32() { return static_cast<std::int32_t>(uint32()); }
    float floating() {
        const std::size_t start = pos_;
        // The four bytes are the float's IEEE bits with the highest byte first: 3f 80 00 00 is
        // 1.0. Infinities and NaN are refused here because JSON has no way to write them.
        const float f = std::bit_cast<float>(uint32());
        if (!std::isfinite(f)) fail(start, "a number that is not finite");
        return f;
    }
    // For numbers that go into the tree. Code that needs the raw float for later, as eventsSection
    // does, calls floating and applies shortest itself.
    double number() { return shortest(floating()); }

    // readInt(true): seven bits a byte, the lowest first, at most five bytes.
    std::uint32_t varint() {
        // The start is kept so that both a number cut off by the end of the file and one that is
        // too long are reported at their first byte.
        const std::size_t start = pos_;
        std::uint32_t result = 0;
        for (int i = 0; i < 5; ++i) {
            if (pos_ >= bytes_.size()) ends(start);
            const auto b = static_cast<std::uint8_t>(bytes_[pos_++]);
            // The lowest group comes first: the bytes ac 02 give 0x2c + (2 << 7) = 44 + 256 = 300.
            // A clear top bit marks the last byte.
            result |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
            if ((b & 0x80) == 0) return result;
        }
        fail(start, "a variable-length number runs past five bytes");
    }
    // readInt(false): zig-zag.
    std::int32_t signedVarint() {
        const std::uint32_t v = varint();
        // The lowest bit holds the sign and the rest the size: 4 gives 2, while 3 gives 1 with all
        // bits flipped, which is -2. The work is done unsigned, so it cannot overflow.
        return static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1)));
    }
    // A count of things to come.
    std::size_t count(const char* what) {
        // Also reads plain numbers that may not be negative, such as a constraint's order. Callers
        // use a count as a loop bound and do not reserve memory from it, so a count larger than
        // the file can fill stops in ends() once the bytes run out.
        const std::size_t start = pos_;
        const auto n = static_cast<std::int32_t>(varint());
        if (n < 0) fail(start, std::string("a negative count (") + std::to_string(n) + ") of " + what);
        return static_cast<std::size_t>(n);
    }
    // An index into a list of `size` things read earlier.
    std::size_t index(std::size_t size, const char* thing, const char* things) {
        // The comparison is unsigned, so a negative number written as a variable-length one shows
        // up as a huge index and is refused too. With an empty list every index is refused.
        // Callers may use the result as a subscript without another check.
        const std::size_t start = pos_;
        const std::uint32_t i = varint();
        if (i >= size)
            fail(start, std::string("the ") + thing + " index " + std::to_string(i) + " is past its " +
                            std::to_string(size) + " " + things);
        return i;
    }

    // readString: none as 0, else the byte count + 1 and the characters,
    // decoded as BinaryInput decodes them (one to three bytes each).
    std::optional<std::string> string() {
        // Tells an absent string (length 0, nullopt) from an empty one (length 1, ""). Some
        // callers treat the two alike and others do not, so the difference has to survive.
        const std::size_t start = pos_;
        const std::uint32_t n = varint();
        if (n == 0) return std::nullopt;
        const std::size_t byteCount = n - 1;
        // Checked for the whole length at once, before the scan below looks at the bytes directly
        // through bytes_.
        need(byteCount);
        std::string out;
        // Names are mostly ASCII: taken whole.
        bool ascii = true;
        for (std::size_t i = 0; i < byteCount && ascii; ++i) ascii = static_cast<std::uint8_t>(bytes_[pos_ + i]) < 0x80;
        if (ascii) {
            out.assign(bytes_.data() + pos_, byteCount);
            pos_ += byteCount;
            return out;
        }
        // The writer of such a file works in UTF-16 units, so a character beyond 16 bits arrives
        // as two units of three bytes each. They are joined here, because UTF-8 may not hold
        // surrogates.
        std::uint32_t high = 0;  // the first half of a UTF-16 pair, or 0
        const auto put = [&](std::uint32_t unit) {
            if (high != 0) {
                if (unit < 0xdc00 || unit > 0xdfff) fail(start, "the text holds half of a UTF-16 surrogate pair");
                // For instance the units d83d and de00 give 0x10000 + (0x3d << 10) + 0x200 =
                // 0x1f600, which appendUtf8 then writes as four bytes.
                appendUtf8(out, 0x10000 + ((high - 0xd800) << 10) + (unit - 0xdc00));
                high = 0;
            } else if (unit >= 0xd800 && unit <= 0xdbff) {
                high = unit;
            } else if (unit >= 0xdc00 && unit <= 0xdfff) {
                fail(start, "the text holds half of a UTF-16 surrogate pair");
            } else {
                appendUtf8(out, unit);
            }
        };
        // `i` counts bytes, not characters, so each case must add as many as it has read from the
        // input.
        for (std::size_t i = 0; i < byteCount;) {
            const std::uint8_t b = unsignedByte();
            // The upper four bits of the first byte tell the length: 12 and 13 start two bytes, 14
            // starts three, and other values are taken as one unit by themselves.
            switch (b >> 4) {
                case 12:
                case 13:
                    put(static_cast<std::uint32_t>((b & 0x1f) << 6 | (unsignedByte() & 0x3f)));
                    i += 2;
                    break;
                case 14: {
                    const std::uint32_t b2 = unsignedByte() & 0x3f;
                    const std::uint32_t b3 = unsignedByte() & 0x3f;
                    put((b & 0x0fu) << 12 | b2 << 6 | b3);
                    i += 3;
                    break;
                }
                default:
                    put(b);
                    ++i;
            }
        }
        // A first half at the very end has no later unit to expose it in `put`, so it needs a
        // check of its own.
        if (high != 0) fail(start, "the text holds half of a UTF-16 surrogate pair");
        return out;
    }
    std::string requiredString(const char* what) {
        const std::size_t start = pos_;
        auto s = string();
        // Refuses an absent string only; an empty one passes.
        if (!s) fail(start, std::string(what) + " has no name");
        return std::move(*s);
    }
    // readStringRef: an index + 1 into the string table, 0 for none.
    std::optional<std::string_view> stringRef() {
        const std::size_t start = pos_;
        const std::uint32_t i = varint();
        if (i == 0) return std::nullopt;
        // The stored number is one more than the index: 1 names strings[0]. Zero has returned
        // above, so i - 1 cannot wrap.
        if (i - 1 >= strings.size())
            fail(start, "the string table index " + std::to_string(i - 1) + " is past its " +
                            std::to_string(strings.size()) + " names");
        // A view into the table, not a copy. It stays good because the table is complete by the
        // time references are read.
        return std::string_view(strings[i - 1]);
    }
    std::string_view requiredStringRef(const char* what) {
        const std::size_t start = pos_;
        const auto s = stringRef();
        if (!s) fail(start, std::string(what) + " has no name");
        return *s;
    }

private:
    std::string_view bytes_;
    std::string_view name_;
    std::size_t pos_ = 0;
};

// Members that hold something other than what SkeletonJson takes when they are missing.
void addNumber(JsonValue& object, const char* name, double value, double fallback) {
    // The fallback is not always a constant: mixes passes the X value as the fallback of Y, and
    // event keys pass the event's own values. Both sides are doubles made in the same way, so an
    // exact comparison is enough.
    if (value != fallback) object.add(name, value);
}
void addTrue(JsonValue& object, const char* name, bool value) {
    if (value) object.add(name, true);
}

// An object built member by member where names may come again: the first
// place of a name is kept, found through a hash map.
class Members {
public:
    // Gives the object under `name`, adding an empty one if there is none. The reference holds
    // only until a new name is added, since items_ may then move its elements. at_ keeps positions
    // instead of pointers for the same reason.
    JsonValue& get(const std::string& name) {
        const auto [it, added] = at_.try_emplace(name, items_.size());
        if (added) items_.emplace_back(name, JsonValue::object());
        return items_[it->second].second;
    }
    // A name that comes again keeps its first place but takes the new value, whereas writing
    // through get adds to what is there.
    void put(const std::string& name, JsonValue value) { get(name) = std::move(value); }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // Moves the contents out as one object in the order the names first came, and leaves the
    // builder empty and ready for use again.
    JsonValue take() {
        JsonValue out = JsonValue::object();
        for (auto& [name, value] : items_) out.add(std::move(name), std::move(value));
        items_.clear();
        at_.clear();
        return out;
    }

private:
    std::vector<std::pair<std::string, JsonValue>> items_;
    std::unordered_map<std::string, std::size_t> at_;
};

// Remembered for each attachment once its JSON is built, so that later sections can check that a
// linked mesh has a mesh as its parent and that a deform timeline has vertices to move.
enum class Kind : std::uint8_t { Region, BoundingBox, Mesh, LinkedMesh, Path, Point, Clipping };

// Holds the lists gathered on the way through one file. They are filled as the sections are read
// and are not cleared, so a Reader serves for one call of read.
class Reader {
public:
    Reader(std::string_view bytes, std::string_view name) : in_(bytes, name) {}

    JsonValue read();

private:
    // What is still needed of an attachment after it is read: its kind, and whether it has a
    // sequence, without which a sequence timeline is refused.
    struct Attachment {
        Kind kind;
        bool sequence;
    };
    struct Skin {
        std::string name;
        // Keyed by slot index and attachment key together, because the same key may stand under
        // several slots. A pair that comes twice keeps the later entry.
        std::map<std::pair<std::size_t, std::string>, Attachment> attachments;
    };
    // An event's setup values. Keys in animations leave out numbers equal to these, and `audio`
    // decides whether a key in the file has volume and balance at all.
    struct Event {
        std::string name;
        std::int32_t intValue;
        float floatValue;
        bool audio;
    };
    // A linked mesh whose parent is still to be checked. `at` and `where` save the byte and
    // context of its place in the file, so that the check made after all skins are read can still
    // report that place.
    struct LinkedMesh {
        std::size_t at;
        std::string where;
        std::optional<std::string> skin;
        std::size_t slot;
        std::string parent;
    };

    template <std::size_t N>
    const char* word(const char* const (&words)[N], const char* what) {
        const std::size_t start = in_.at();
        const std::uint32_t i = in_.varint();
        if (i >= N)
            in_.fail(start, std::string("no ") + what + " is numbered " + std::to_string(i) + " (0 to " +
                                std::to_string(N - 1) + ")");
        // Gives the pointer held in the list itself. Callers rely on this when they compare it
        // with an entry such as kSpineBlendModes[0] by address, so it must not become a copy of
        // the text.
        return words[i];
    }
    // Refuses a timeline type byte (read at `at`) past the kinds of `timelines`.
    template <class Type, std::size_t N>
    void knownTimeline(std::size_t at, int type, const Type (&types)[N], const char* timelines) {
        // The type comes from a signed byte, so it may be negative. The animation code calls this
        // before it uses the type as a subscript into the same list.
        if (type >= 0 && static_cast<std::size_t>(type) < N) return;
        std::string list;
        for (std::size_t i = 0; i < N; ++i)
            list += (i > 0 ? ", " : "") + std::to_string(i) + " " + timelineName(types[i]);
        in_.fail(at, std::string("no ") + timelines + " is of type " + std::to_string(type) + " (" + list + ")");
    }
    std::string_view bone() { return bones_[in_.index(bones_.size(), "bone", "bones")]; }
    std::string_view slot() { return slots_[in_.index(slots_.size(), "slot", "slots")]; }
    int bendDirection() {
        const std::size_t start = in_.at();
        const int bend = in_.byte();
        // Read as a signed byte, so -1 is stored as ff. Callers test only the sign, which is
        // enough once other values are refused.
        if (bend != 1 && bend != -1)
            in_.fail(start, "a bend direction of " + std::to_string(bend) + " (1 or -1)");
        return bend;
    }

    // A list of named things, each read by `body` after its name; the
    // names are kept in `names` for the indices that come later.
    template <class Body>
    void namedList(JsonValue& root, const char* member, const std::string& thing, const char* things,
                   std::vector<std::string>& names, bool keepEmpty, Body&& body);
    void header(JsonValue& root);
    void bonesSection(JsonValue& root);
    void slotsSection(JsonValue& root);
    void ikSection(JsonValue& root);
    void transformSection(JsonValue& root);
    void pathSection(JsonValue& root);
    void constraintStart(JsonValue& c);
    void mixes(JsonValue& map, bool scaleAndShear);
    void skin(JsonValue& skins, bool isDefault);
    JsonValue attachment(std::string_view key, std::size_t slotIndex, Skin& skin, const std::string& where);
    void sequence(JsonValue& map);
    void vertices(JsonValue& map, std::size_t vertexCount);
    void eventsSection(JsonValue& root);
    void animation(Members& animations);

    void curve(JsonValue& key, int values, std::size_t& beziers);
    template <class BeforeCurve, class AfterCurve>
    JsonValue keysWithCurves(std::size_t frames, int values, BeforeCurve&& beforeCurve, AfterCurve&& afterCurve);
    template <class Values>
    JsonValue curveKeys(std::size_t frames, int values, Values&& readValues);
    JsonValue timeline1(std::size_t frames, double fallback);
    JsonValue timeline2(std::size_t frames, double fallback);
    const Attachment& skinAttachment(std::size_t skinIndex, std::size_t slotIndex, std::string_view key,
                                     std::size_t keyAt);

    Input in_;
    bool nonessential_ = false;
    // Names in file order, so that an index in a later section finds its name by position. Each
    // list is filled by namedList and stays as it is afterwards, which keeps the views given by
    // bone() and slot() valid.
    std::vector<std::string> bones_, slots_, ik_, transform_, path_;
    // In step with the elements of the JSON skin list: Reader::skin adds to both or to neither,
    // and animations name skins by their position here.
    std::vector<Skin> skins_;
    std::vector<Event> events_;
    std::vector<LinkedMesh> linkedMeshes_;
    // The part of the context that stays the same throughout an animation. Timeline messages add
    // their own detail to it, and it is put back when a timeline has been read.
    std::string animationContext_;
};

// --- the skeleton ---

void Reader::header(JsonValue& root) {
    JsonValue map = JsonValue::object();
    const auto low = in_.int32();
    const auto high = in_.int32();
    // The low half comes first in the file but last in the text. Neither half is padded and each
    // may carry its own minus sign, so high 1 and low 26 give "11a".
    if (low != 0 || high != 0) map.add("hash", jsHex(high) + jsHex(low));
    const std::size_t versionAt = in_.at();
    const auto version = in_.string();
    if (version && !version->empty()) {
        // Only the first three characters are compared, so any 4.1 patch release passes. An absent
        // or empty version is let through and no "spine" member is written.
        if (version->rfind("4.1", 0) != 0) {
            const bool v40 = version->rfind("4.0", 0) == 0;
            in_.fail(versionAt, "the skeleton is for Spine " + *version + "; this reads Spine 4.1 binary skeletons" +
                                    (v40 ? " (the 4.0 binary form is laid out otherwise: export it as JSON)" : ""));
        }
        map.add("spine", *version);
    }
    addNumber(map, "x", in_.number(), 0);
    addNumber(map, "y", in_.number(), 0);
    addNumber(map, "width", in_.number(), 0);
    addNumber(map, "height", in_.number(), 0);
    // Decides the layout of the rest of the file: bones, most kinds of attachment and the header
    // itself hold extra values when it is set. Every test of nonessential_ guards reads that must
    // happen exactly then.
    nonessential_ = in_.boolean();
    if (nonessential_) {
        addNumber(map, "fps", in_.number(), 30);
        if (auto images = in_.string()) map.add("images", std::move(*images));
        if (auto audio = in_.string()) map.add("audio", std::move(*audio));
    }
    if (!map.members().empty()) root.add("skeleton", std::move(map));

    in_.context = "the string table";
    const std::size_t n = in_.count("names in the string table");
    for (std::size_t i = 0; i < n; ++i) {
        in_.context = "the string table's name " + std::to_string(i);
        // The table has to be read before the slots, which are the first to refer to it. An absent
        // entry is refused, since a reference to it could not give a name.
        in_.strings.push_back(in_.requiredString("the string table's entry"));
    }
}

template <class Body>
void Reader::namedList(JsonValue& root, const char* member, const std::string& thing, const char* things,
                       std::vector<std::string>& names, bool keepEmpty, Body&& body) {
    in_.context = std::string("the ") + things;
    const std::size_t n = in_.count(things);
    JsonValue list = JsonValue::array();
    const std::string what = "the " + thing;
    for (std::size_t i = 0; i < n; ++i) {
        in_.context = thing + " " + std::to_string(i);
        JsonValue item = JsonValue::object();
        // Until the name is known, messages call the item by its number; afterwards they use the
        // name.
        std::string name = in_.requiredString(what.c_str());
        in_.context = thing + " " + inQuotes(name);
        item.add("name", name);
        body(item, i);
        // Added after `body` has run, so while item i is being read the list holds exactly the i
        // names before it. bonesSection depends on this when it looks up a parent.
        names.push_back(std::move(name));
        list.push(std::move(item));
    }
    // An empty list is written only where keepEmpty asks for it, as for bones; for the other
    // sections the member is left out.
    if (n > 0 || keepEmpty) root.add(member, std::move(list));
}

void Reader::bonesSection(JsonValue& root) {
    namedList(root, "bones", "bone", "bones", bones_, true, [&](JsonValue& b, std::size_t i) {
        // The first bone is the root and the file holds no parent index for it. Reading one would
        // shift everything that follows.
        if (i > 0) {
            const std::size_t parentAt = in_.at();
            const std::uint32_t parent = in_.varint();
            // A parent must come before its children, which rules out cycles and a bone that is
            // its own parent, and keeps the subscript within bones_.
            if (parent >= i)
                in_.fail(parentAt, "the parent bone index " + std::to_string(parent) + " names no bone before this one");
            b.add("parent", bones_[parent]);
        }
        // Read in the file's order and added in the JSON's order further down. Initializers in one
        // declaration run from left to right, so the reads keep their order; as arguments of a
        // single call they would not be sure to.
        const double rotation = in_.number(), x = in_.number(), y = in_.number(), scaleX = in_.number(),
                     scaleY = in_.number(), shearX = in_.number(), shearY = in_.number(), length = in_.number();
        addNumber(b, "length", length, 0);
        addNumber(b, "x", x, 0);
        addNumber(b, "y", y, 0);
        addNumber(b, "rotation", rotation, 0);
        addNumber(b, "scaleX", scaleX, 1);
        addNumber(b, "scaleY", scaleY, 1);
        addNumber(b, "shearX", shearX, 0);
        addNumber(b, "shearY", shearY, 0);
        const char* mode = word(kSpineTransformModes, "way of inheriting");
        // Compares addresses, which works because word returns the list's own pointer. The mode
        // numbered 0 is the default and is left out.
        if (mode != kSpineTransformModes[0]) b.add("transform", mode);
        addTrue(b, "skin", in_.boolean());
        if (nonessential_) {
            // BoneData's colour is 00000000 until the file gives one.
            const std::uint32_t color = in_.uint32();
            if (color != 0) b.add("color", hex(color, 8));
        }
    });
}

void Reader::slotsSection(JsonValue& root) {
    namedList(root, "slots", "slot", "slots", slots_, false, [&](JsonValue& s, std::size_t) {
        s.add("bone", bone());
        const std::uint32_t color = in_.uint32();
        if (color != 0xffffffffu) s.add("color", hex(color, 8));
        const std::uint32_t dark = in_.uint32();
        // All bits set means that the slot has no dark colour. Otherwise the top byte is unused
        // and masked off: 0x00ff8000 is written as "ff8000".
        if (dark != 0xffffffffu) s.add("dark", hex(dark & 0xffffff, 6));
        // Unlike the attachment timeline's key, nothing here needs an animation: this is the
        // attachment shown in the setup pose, and leaving it out means the slot starts empty.
        if (const auto attachment = in_.stringRef()) s.add("attachment", *attachment);
        const char* blend = word(kSpineBlendModes, "blend mode");
        if (blend != kSpineBlendModes[0]) s.add("blend", blend);
    });
}

// What every kind of constraint holds first: its order, whether a skin
// holds it, and the bones it moves.
void Reader::constraintStart(JsonValue& c) {
    // Read through count because the order is written the same way as a count and may not be
    // negative.
    addNumber(c, "order", static_cast<double>(in_.count("the order")), 0);
    addTrue(c, "skin", in_.boolean());
    JsonValue list = JsonValue::array();
    const std::size_t n = in_.count("constrained bones");
    for (std::size_t i = 0; i < n; ++i) list.push(bone());
    // Written even when the list is empty, unlike the optional lists of a skin.
    c.add("bones", std::move(list));
}

// The mixes of a transform constraint (rotate, x, y, scale x and y, shear
// y) or a path constraint (rotate, x, y); y falls back to x, scale y to
// scale x.
void Reader::mixes(JsonValue& map, bool scaleAndShear) {
    const double mixRotate = in_.number(), mixX = in_.number(), mixY = in_.number();
    addNumber(map, "mixRotate", mixRotate, 1);
    addNumber(map, "mixX", mixX, 1);
    // With X and Y both 0.5 only mixX is written. With X 0.5 and Y 1, mixY is written although 1
    // is the default of X, because a missing mixY would be taken as 0.5.
    addNumber(map, "mixY", mixY, mixX);
    // Path constraints end here. The flag must fit the kind of constraint, or the three numbers
    // below would be taken from whatever comes next. Timeline keys of both kinds use this function
    // as well.
    if (!scaleAndShear) return;
    const double mixScaleX = in_.number(), mixScaleY = in_.number(), mixShearY = in_.number();
    addNumber(map, "mixScaleX", mixScaleX, 1);
    addNumber(map, "mixScaleY", mixScaleY, mixScaleX);
    addNumber(map, "mixShearY", mixShearY, 1);
}

void Reader::ikSection(JsonValue& root) {
    namedList(root, "ik", "IK constraint", "IK constraints", ik_, false, [&](JsonValue& c, std::size_t) {
        constraintStart(c);
        c.add("target", bone());
        addNumber(c, "mix", in_.number(), 1);
        addNumber(c, "softness", in_.number(), 0);
        // Bending in the positive direction is the default, so only -1 leaves a member.
        if (bendDirection() < 0) c.add("bendPositive", false);
        addTrue(c, "compress", in_.boolean());
        addTrue(c, "stretch", in_.boolean());
        addTrue(c, "uniform", in_.boolean());
    });
}

void Reader::transformSection(JsonValue& root) {
    namedList(root, "transform", "transform constraint", "transform constraints", transform_, false,
              [&](JsonValue& c, std::size_t) {
                  constraintStart(c);
                  c.add("target", bone());
                  addTrue(c, "local", in_.boolean());
                  addTrue(c, "relative", in_.boolean());
                  // The list serves as both the file's order and the member names, so changing its
                  // order would put values under the wrong names.
                  for (const char* offset : {"rotation", "x", "y", "scaleX", "scaleY", "shearY"})
                      addNumber(c, offset, in_.number(), 0);
                  mixes(c, true);
              });
}

void Reader::pathSection(JsonValue& root) {
    namedList(root, "path", "path constraint", "path constraints", path_, false, [&](JsonValue& c, std::size_t) {
        constraintStart(c);
        // A path constraint's target is a slot, where the IK and transform constraints have a
        // bone.
        c.add("target", slot());
        const char* position = word(kSpinePositionModes, "position mode");
        const char* spacing = word(kSpineSpacingModes, "spacing mode");
        const char* rotate = word(kSpineRotateModes, "rotate mode");
        // Here the default is entry 1, "percent", while the spacing and rotate modes have theirs
        // at entry 0.
        if (position != kSpinePositionModes[1]) c.add("positionMode", position);
        if (spacing != kSpineSpacingModes[0]) c.add("spacingMode", spacing);
        if (rotate != kSpineRotateModes[0]) c.add("rotateMode", rotate);
        addNumber(c, "rotation", in_.number(), 0);
        addNumber(c, "position", in_.number(), 0);
        addNumber(c, "spacing", in_.number(), 0);
        mixes(c, false);
    });
}

// --- skins and attachments ---

void Reader::sequence(JsonValue& map) {
    // The flag is always in the file; the four numbers follow only when it is set.
    if (!in_.boolean()) return;
    JsonValue s = JsonValue::object();
    addNumber(s, "count", static_cast<double>(in_.count("sequence pictures")), 0);
    addNumber(s, "start", static_cast<double>(in_.count("the sequence's start")), 1);
    addNumber(s, "digits", static_cast<double>(in_.count("the sequence's digits")), 0);
    addNumber(s, "setup", static_cast<double>(in_.count("the sequence's setup picture")), 0);
    // Added even if each number was a default and the object is empty, because attachment() tells
    // from the presence of this member whether the attachment has a sequence.
    map.add("sequence", std::move(s));
}

void Reader::vertices(JsonValue& map, std::size_t vertexCount) {
    JsonValue list = JsonValue::array();
    if (!in_.boolean()) {
        // Without weights there are two numbers for each vertex: 4 vertices give 8 entries.
        for (std::size_t i = 0; i < vertexCount * 2; ++i) list.push(in_.number());
    } else {
        for (std::size_t v = 0; v < vertexCount; ++v) {
            // With weights each vertex gives its bone count and then, for each bone, the bone's
            // index and three numbers. A vertex bound to two bones thus adds 1 + 2 * 4 = 9 entries
            // to the flat list.
            const std::size_t bones = in_.count("bones of a weighted vertex");
            list.push(static_cast<double>(bones));
            for (std::size_t b = 0; b < bones; ++b) {
                list.push(static_cast<double>(in_.index(bones_.size(), "bone", "bones")));
                list.push(in_.number());
                list.push(in_.number());
                list.push(in_.number());
            }
        }
    }
    map.add("vertices", std::move(list));
}

// Reads one attachment after its key, records its kind in `skin` and gives its JSON. The shared
// start is the name and the type byte; the rest depends on the type, so each case must read
// exactly its own fields in the file's order.
JsonValue Reader::attachment(std::string_view key, std::size_t slotIndex, Skin& skin, const std::string& where) {
    JsonValue map = JsonValue::object();
    const auto name = in_.stringRef();
    // An empty name or path stands for the key, as it does for SkeletonBinary.
    if (name && !name->empty() && *name != key) map.add("name", *name);
    const std::size_t typeAt = in_.at();
    const int type = in_.byte();
    // A colour left out where it is SkeletonJson's default for the kind, in
    // bytes (a point's 0.38, 0.94, 0 is 61f000; a clipping's 0.2275, 0.2275,
    // 0.8078 is 3a3ace).
    const auto color = [&](std::uint32_t fallback) {
        // The four bytes are consumed even if the colour is not written. Calls under nonessential_
        // stand where the file has a colour only with that flag.
        const std::uint32_t c = in_.uint32();
        if (c != fallback) map.add("color", hex(c, 8));
    };
    const auto path = [&] {
        const auto p = in_.stringRef();
        if (p && !p->empty()) map.add("path", *p);
    };
    Attachment info{Kind::Region, false};
    switch (type) {
        case 0: {  // region
            path();
            // The rotation comes first in the file but after the scale in the JSON, so the values
            // are read into locals before any is added.
            const double rotation = in_.number(), x = in_.number(), y = in_.number(), scaleX = in_.number(),
                         scaleY = in_.number(), width = in_.number(), height = in_.number();
            addNumber(map, "x", x, 0);
            addNumber(map, "y", y, 0);
            addNumber(map, "scaleX", scaleX, 1);
            addNumber(map, "scaleY", scaleY, 1);
            addNumber(map, "rotation", rotation, 0);
            // Width and height are written even when zero, in contrast to the fields above.
            map.add("width", width);
            map.add("height", height);
            color(0xffffffffu);
            sequence(map);
            info = {Kind::Region, map.find("sequence") != nullptr};
            break;
        }
        case 1: {  // bounding box
            map.add("type", "boundingbox");
            const std::size_t n = in_.count("vertices");
            // The JSON needs the count stated because the vertex list alone does not show it when
            // vertices are weighted. A mesh needs no such member, as its uvs hold two numbers for
            // each vertex.
            map.add("vertexCount", static_cast<double>(n));
            vertices(map, n);
            if (nonessential_) color(0xffffffffu);
            info = {Kind::BoundingBox, false};
            break;
        }
        case 2: {  // mesh
            map.add("type", "mesh");
            path();
            color(0xffffffffu);
            // This one count governs both the uvs and the vertices further down, although the
            // triangles stand between them.
            const std::size_t n = in_.count("vertices");
            JsonValue uvs = JsonValue::array();
            for (std::size_t i = 0; i < n * 2; ++i) uvs.push(in_.number());
            map.add("uvs", std::move(uvs));
            JsonValue triangles = JsonValue::array();
            const std::size_t t = in_.count("triangle indices");
            for (std::size_t i = 0; i < t; ++i) triangles.push(in_.int16());
            map.add("triangles", std::move(triangles));
            vertices(map, n);
            addNumber(map, "hull", static_cast<double>(in_.count("hull vertices")), 0);
            sequence(map);
            // Edges and size are in the file only with the flag. Their place after the sequence is
            // fixed, so this block cannot move up beside the hull.
            if (nonessential_) {
                JsonValue edges = JsonValue::array();
                const std::size_t e = in_.count("edge indices");
                for (std::size_t i = 0; i < e; ++i) edges.push(in_.int16());
                if (e > 0) map.add("edges", std::move(edges));
                addNumber(map, "width", in_.number(), 0);
                addNumber(map, "height", in_.number(), 0);
            }
            info = {Kind::Mesh, map.find("sequence") != nullptr};
            break;
        }
        // Has no vertices of its own in the file and names a parent mesh for them. The parent may
        // be in a skin not read yet, so it is only noted here and looked for at the end of the
        // skins in Reader::read.
        case 3: {  // linked mesh
            map.add("type", "linkedmesh");
            path();
            color(0xffffffffu);
            const auto skinName = in_.stringRef();
            const std::size_t parentAt = in_.at();
            const auto parent = in_.stringRef();
            if (!parent) in_.fail(parentAt, "the linked mesh names no parent mesh");
            if (skinName) map.add("skin", *skinName);
            map.add("parent", *parent);
            // Sharing the parent's timelines is the default, so only the opposite is written.
            if (!in_.boolean()) map.add("timelines", false);
            sequence(map);
            if (nonessential_) {
                addNumber(map, "width", in_.number(), 0);
                addNumber(map, "height", in_.number(), 0);
            }
            // The skin and parent names are copied into the record, as is `where`, since the
            // context it refers to changes with the next attachment.
            linkedMeshes_.push_back({typeAt, where,
                                     skinName ? std::optional<std::string>(std::string(*skinName)) : std::nullopt,
                                     slotIndex, std::string(*parent)});
            info = {Kind::LinkedMesh, map.find("sequence") != nullptr};
            break;
        }
        case 4: {  // path
            map.add("type", "path");
            addTrue(map, "closed", in_.boolean());
            // Constant speed is on by default and "closed" is off, which is why the two flags are
            // written on opposite values.
            if (!in_.boolean()) map.add("constantSpeed", false);
            const std::size_t n = in_.count("vertices");
            map.add("vertexCount", static_cast<double>(n));
            vertices(map, n);
            // One length per three vertices (Utils.newArray(vertexCount / 3) rounds up).
            JsonValue lengths = JsonValue::array();
            // The division rounds up: 6 vertices have 2 lengths, and so would 4.
            for (std::size_t i = 0; i < (n + 2) / 3; ++i) lengths.push(in_.number());
            map.add("lengths", std::move(lengths));
            if (nonessential_) color(0xffffffffu);
            info = {Kind::Path, false};
            break;
        }
        case 5: {  // point
            map.add("type", "point");
            const double rotation = in_.number(), x = in_.number(), y = in_.number();
            addNumber(map, "x", x, 0);
            addNumber(map, "y", y, 0);
            addNumber(map, "rotation", rotation, 0);
            if (nonessential_) color(0x61f000ffu);
            info = {Kind::Point, false};
            break;
        }
        case 6: {  // clipping
            map.add("type", "clipping");
            // The slot at which clipping stops. The index is checked against the slots read
            // earlier.
            map.add("end", slot());
            const std::size_t n = in_.count("vertices");
            map.add("vertexCount", static_cast<double>(n));
            vertices(map, n);
            if (nonessential_) color(0x3a3aceffu);
            info = {Kind::Clipping, false};
            break;
        }
        default:
            in_.fail(typeAt, "no attachment is of type " + std::to_string(type) +
                                 " (0 region, 1 bounding box, 2 mesh, 3 linked mesh, 4 path, 5 point, 6 clipping)");
    }
    // Kept under the key and not under the attachment's own name, because timelines and linked
    // meshes refer to an attachment by its key.
    skin.attachments[{slotIndex, std::string(key)}] = info;
    return map;
}

// Reads the default skin or a named one. The default skin has no name and no bone or constraint
// lists in the file, only its slots, so the two branches differ in what they consume before they
// meet at the slot loop.
void Reader::skin(JsonValue& skins, bool isDefault) {
    JsonValue s = JsonValue::object();
    Skin skin;
    std::size_t slotCount = 0;
    if (isDefault) {
        in_.context = "the default skin";
        slotCount = in_.count("slots of the default skin");
        // An empty default skin is left out of both skins_ and the JSON list. The first named skin
        // then has index 0, and animations count skins in the same way.
        if (slotCount == 0) return;
        skin.name = "default";
        s.add("name", "default");
    } else {
        in_.context = "skin " + std::to_string(skins.elements().size());
        skin.name = std::string(in_.requiredStringRef("the skin"));
        in_.context = "skin " + inQuotes(skin.name);
        s.add("name", skin.name);
        // Reads a list of indices into names gathered earlier and writes it as names. The count is
        // in the file even when zero, so the four calls below must all be made, in this order.
        const auto names = [&](const char* member, const std::vector<std::string>& known, const char* thing,
                               const char* things) {
            JsonValue list = JsonValue::array();
            const std::size_t n = in_.count(things);
            for (std::size_t i = 0; i < n; ++i) list.push(known[in_.index(known.size(), thing, things)]);
            if (n > 0) s.add(member, std::move(list));
        };
        names("bones", bones_, "bone", "bones");
        names("ik", ik_, "IK constraint", "IK constraints");
        names("transform", transform_, "transform constraint", "transform constraints");
        names("path", path_, "path constraint", "path constraints");
        slotCount = in_.count("slots of the skin");
    }
    // A copy, because the context is overwritten for each slot and attachment below while messages
    // still need the skin's part.
    const std::string skinContext = in_.context;
    Members attachments;
    for (std::size_t i = 0; i < slotCount; ++i) {
        in_.context = skinContext;
        const std::size_t slotIndex = in_.index(slots_.size(), "slot", "slots");
        const std::string& slotName = slots_[slotIndex];
        in_.context = "slot " + inQuotes(slotName) + " of " + skinContext;
        const std::size_t n = in_.count("attachments");
        for (std::size_t a = 0; a < n; ++a) {
            in_.context = "slot " + inQuotes(slotName) + " of " + skinContext;
            const std::string key(in_.requiredStringRef("the attachment"));
            in_.context = "attachment " + inQuotes(key) + " of slot " + inQuotes(slotName) + " in " + skinContext;
            JsonValue value = attachment(key, slotIndex, skin, in_.context);
            // The slot's object is made only now, after an attachment has been read, so a slot
            // listed with no attachments leaves no member behind.
            attachments.get(slotName).set(key, std::move(value));
        }
    }
    if (!attachments.empty()) s.add("attachments", attachments.take());
    // Moved into skins_ together with the JSON element, so that one index fits both lists.
    skins_.push_back(std::move(skin));
    skins.push(std::move(s));
}

void Reader::eventsSection(JsonValue& root) {
    in_.context = "the events";
    const std::size_t n = in_.count("events");
    Members map;
    for (std::size_t i = 0; i < n; ++i) {
        in_.context = "event " + std::to_string(i);
        Event e;
        e.name = std::string(in_.requiredStringRef("the event"));
        in_.context = "event " + inQuotes(e.name);
        JsonValue data = JsonValue::object();
        e.intValue = in_.signedVarint();
        // The raw float is kept for comparing with event keys later; shortest is applied to it
        // each time it is used.
        e.floatValue = in_.floating();
        addNumber(data, "int", e.intValue, 0);
        addNumber(data, "float", shortest(e.floatValue), 0);
        if (auto string = in_.string(); string && !string->empty()) data.add("string", std::move(*string));
        auto audio = in_.string();
        e.audio = audio && !audio->empty();
        // Volume and balance are in the file only after an audio path that is not empty. Reading
        // them in any other case would take the bytes of the next event.
        if (e.audio) {
            data.add("audio", std::move(*audio));
            addNumber(data, "volume", in_.number(), 1);
            addNumber(data, "balance", in_.number(), 0);
        }
        map.put(e.name, std::move(data));
        // Each event gets its own place here even if its name came before and shares one JSON
        // member, so the indices in event keys still point at the right entry.
        events_.push_back(std::move(e));
    }
    if (n > 0) root.add("events", map.take());
}

// --- animations ---

// The curve byte of the segment that starts at `key`, and its handles.
void Reader::curve(JsonValue& key, int values, std::size_t& beziers) {
    // Adds nothing for a linear segment, which is the default. `values` is how many numbers the
    // timeline moves at once, and a Bezier segment has four handle numbers for each: a translate
    // timeline, with two values, has 8.
    const std::size_t at = in_.at();
    switch (in_.byte()) {
        case 0:
            return;
        case 1:
            key.add("curve", "stepped");
            return;
        case 2: {
            JsonValue handles = JsonValue::array();
            for (int i = 0; i < 4 * values; ++i) handles.push(in_.number());
            key.add("curve", std::move(handles));
            // Counts one curve for each value, not one for each segment, to match the total that
            // the timeline announces.
            beziers += static_cast<std::size_t>(values);
            return;
        }
        default:
            in_.fail(at, "a curve of a kind the form does not have (0 linear, 1 stepped, 2 Bezier)");
    }
}

// A timeline whose keys each hold a time and what `beforeCurve` and then
// `afterCurve` read, the curve of the segment ending at a key read between
// the two. The Bezier count comes first.
template <class BeforeCurve, class AfterCurve>
JsonValue Reader::keysWithCurves(std::size_t frames, int values, BeforeCurve&& beforeCurve, AfterCurve&& afterCurve) {
    const std::size_t countAt = in_.at();
    const std::size_t announced = in_.count("Bezier curves");
    // Refused at the curve count, since the number of keys was read before this function was
    // called.
    if (frames == 0) in_.fail(countAt, "a timeline with no keys");
    JsonValue list = JsonValue::array();
    std::size_t beziers = 0;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        JsonValue key = JsonValue::object();
        addNumber(key, "time", in_.number(), 0);
        beforeCurve(key);
        // The curve belongs to the key before this one, which is already in the list, so it is
        // added there. A timeline with 3 keys therefore has 2 curve bytes, and its last key has no
        // curve.
        if (frame > 0) curve(list.elements()[frame - 1], values, beziers);
        afterCurve(key);
        list.push(std::move(key));
    }
    // The announced number is room to be filled, so fewer curves are accepted and only more are
    // refused. The check has to wait until the keys are read.
    if (beziers > announced)
        in_.fail(countAt, "the timeline holds " + std::to_string(beziers) + " Bezier curves, more than the " +
                              std::to_string(announced) + " it gives room for");
    return list;
}

// The common case: the curve comes after all of the next key's values.
template <class Values>
JsonValue Reader::curveKeys(std::size_t frames, int values, Values&& readValues) {
    return keysWithCurves(frames, values, std::forward<Values>(readValues), [](JsonValue&) {});
}

JsonValue Reader::timeline1(std::size_t frames, double fallback) {
    // The fallback depends on the timeline: a scale key without a value means 1, a rotation key
    // without one means 0.
    return curveKeys(frames, 1, [&](JsonValue& key) { addNumber(key, "value", in_.number(), fallback); });
}

JsonValue Reader::timeline2(std::size_t frames, double fallback) {
    return curveKeys(frames, 2, [&](JsonValue& key) {
        // Both values are read before the curve byte, as the curve follows the whole key and not
        // each value.
        const double x = in_.number(), y = in_.number();
        addNumber(key, "x", x, fallback);
        addNumber(key, "y", y, fallback);
    });
}

// Finds what an attachment timeline refers to, or refuses at `keyAt`. The result points into
// skins_, which no longer grows once animations are being read.
const Reader::Attachment& Reader::skinAttachment(std::size_t skinIndex, std::size_t slotIndex, std::string_view key,
                                                std::size_t keyAt) {
    // The caller has the index from Input::index, so it is already within range.
    const Skin& skin = skins_[skinIndex];
    const auto it = skin.attachments.find({slotIndex, std::string(key)});
    if (it == skin.attachments.end())
        in_.fail(keyAt, "skin " + inQuotes(skin.name) + " has no attachment " + inQuotes(key) + " in slot " +
                               inQuotes(slots_[slotIndex]));
    return it->second;
}

namespace {

std::string colorBytes(Input& in, int channels) {
    std::uint32_t v = 0;
    // The first byte becomes the highest, so ff 80 00 gives 0xff8000 and the text "ff8000". Four
    // channels fill the 32 bits, which makes four the limit.
    for (int i = 0; i < channels; ++i) v = v << 8 | in.unsignedByte();
    return hex(v, 2 * channels);
}

}  // namespace

// Reads one animation in the form's fixed order: slots, bones, IK, transform and path constraints,
// attachments, draw order, events. Each section starts with a count that is there even when it is
// zero, so none may be skipped; a section without entries leaves no member in the JSON.
void Reader::animation(Members& animations) {
    in_.context = "animation " + std::to_string(animations.size());
    const std::string name = in_.requiredString("the animation");
    animationContext_ = "animation " + inQuotes(name);
    in_.context = animationContext_;
    // The value is not needed, but its bytes must be consumed before the slot count.
    in_.varint();  // the number of timelines, which SkeletonBinary passes over
    JsonValue map = JsonValue::object();
    // Sets the context anew from the animation's part, so details of an earlier timeline do not
    // pile up.
    const auto inTimeline = [&](const std::string& what) { in_.context = animationContext_ + ", " + what; };

    // Slot timelines.
    Members slotsMap;
    // The count is read once, in the loop's initializer. The loops below do the same, so moving a
    // read out of the initializer changes the order of reading only if something else comes
    // between.
    for (std::size_t i = 0, n = in_.count("slots with timelines"); i < n; ++i) {
        in_.context = animationContext_;
        const std::string slotName(slot());
        // A slot that is listed again gets the same object back, and its timelines are gathered in
        // one place. The reference stays good through the inner loop because no other slot is
        // added there.
        JsonValue& timelines = slotsMap.get(slotName);
        for (std::size_t t = 0, nt = in_.count("timelines of a slot"); t < nt; ++t) {
            inTimeline("a timeline of slot " + inQuotes(slotName));
            const std::size_t typeAt = in_.at();
            const int type = in_.byte();
            const std::size_t frames = in_.count("keys");
            // Checked after the key count has been read but before the subscript; typeAt still
            // points the message at the type byte.
            knownTimeline(typeAt, type, kSpineSlotTimelines, "slot timeline");
            const char* kind = kSpineSlotTimelines[type];
            inTimeline(std::string("the ") + kind + " timeline of slot " + inQuotes(slotName));
            JsonValue keys = JsonValue::array();
            switch (type) {
                case 0:
                    // An attachment timeline switches without blending, so it has no Bezier count
                    // and no curve bytes and does not go through curveKeys. A key without a name
                    // empties the slot.
                    for (std::size_t f = 0; f < frames; ++f) {
                        JsonValue key = JsonValue::object();
                        addNumber(key, "time", in_.number(), 0);
                        if (const auto attachment = in_.stringRef()) key.add("name", *attachment);
                        keys.push(std::move(key));
                    }
                    break;
                case 1:
                    // The number given to curveKeys is that of the channels read, as each has a
                    // curve of its own: 4 here, 3 for rgb, 4 + 3 = 7 for rgba2 and 3 + 3 = 6 for
                    // rgb2. It must match, or the handles of a Bezier segment are miscounted.
                    keys = curveKeys(frames, 4, [&](JsonValue& key) { key.add("color", colorBytes(in_, 4)); });
                    break;
                case 2:
                    keys = curveKeys(frames, 3, [&](JsonValue& key) { key.add("color", colorBytes(in_, 3)); });
                    break;
                case 3:
                    keys = curveKeys(frames, 7, [&](JsonValue& key) {
                        key.add("light", colorBytes(in_, 4));
                        key.add("dark", colorBytes(in_, 3));
                    });
                    break;
                case 4:
                    keys = curveKeys(frames, 6, [&](JsonValue& key) {
                        key.add("light", colorBytes(in_, 3));
                        key.add("dark", colorBytes(in_, 3));
                    });
                    break;
                case 5:
                    keys = curveKeys(frames, 1, [&](JsonValue& key) {
                        // A byte from 0 to 255 becomes a fraction from 0 to 1: 51 gives 0.2. A
                        // fully transparent key is left with no value, since 0 is what a missing
                        // one means here.
                        addNumber(key, "value", in_.unsignedByte() / 255.0, 0);
                    });
                    break;
            }
            timelines.set(kind, std::move(keys));
        }
    }
    if (!slotsMap.empty()) map.add("slots", slotsMap.take());

    // Bone timelines.
    Members bonesMap;
    for (std::size_t i = 0, n = in_.count("bones with timelines"); i < n; ++i) {
        in_.context = animationContext_;
        const std::string boneName(bone());
        JsonValue& timelines = bonesMap.get(boneName);
        for (std::size_t t = 0, nt = in_.count("timelines of a bone"); t < nt; ++t) {
            inTimeline("a timeline of bone " + inQuotes(boneName));
            const std::size_t typeAt = in_.at();
            const int type = in_.byte();
            // For bones the type is checked before the key count is read, because the entry it
            // selects also says how the keys are laid out.
            knownTimeline(typeAt, type, kSpineBoneTimelines, "bone timeline");
            const SpineTimelineType& kind = kSpineBoneTimelines[type];
            inTimeline(std::string("the ") + kind.name + " timeline of bone " + inQuotes(boneName));
            const std::size_t frames = in_.count("keys");
            // The table entry picks the reader: two values are written as "x" and "y", one as
            // "value".
            timelines.set(kind.name,
                          kind.values == 2 ? timeline2(frames, kind.fallback) : timeline1(frames, kind.fallback));
        }
    }
    if (!bonesMap.empty()) map.add("bones", bonesMap.take());

    // IK constraint timelines.
    Members ikMap;
    for (std::size_t i = 0, n = in_.count("IK constraints with timelines"); i < n; ++i) {
        in_.context = animationContext_;
        const std::string& constraint = ik_[in_.index(ik_.size(), "IK constraint", "IK constraints")];
        inTimeline("the timeline of IK constraint " + inQuotes(constraint));
        const std::size_t frames = in_.count("keys");
        // The curve byte stands between the softness and the bend direction, so the key is read in
        // two parts. Only mix and softness are blended, which gives the 2.
        ikMap.put(constraint, keysWithCurves(
                                  frames, 2,
                                  [&](JsonValue& key) {
                                      addNumber(key, "mix", in_.number(), 1);
                                      addNumber(key, "softness", in_.number(), 0);
                                  },
                                  [&](JsonValue& key) {
                                      if (bendDirection() < 0) key.add("bendPositive", false);
                                      addTrue(key, "compress", in_.boolean());
                                      addTrue(key, "stretch", in_.boolean());
                                  }));
    }
    if (!ikMap.empty()) map.add("ik", ikMap.take());

    // Transform constraint timelines.
    Members transformMap;
    for (std::size_t i = 0, n = in_.count("transform constraints with timelines"); i < n; ++i) {
        in_.context = animationContext_;
        const std::string& constraint =
            transform_[in_.index(transform_.size(), "transform constraint", "transform constraints")];
        inTimeline("the timeline of transform constraint " + inQuotes(constraint));
        const std::size_t frames = in_.count("keys");
        // Six mixes, each with a curve of its own; the number agrees with the six values that
        // mixes reads when the flag is true.
        transformMap.put(constraint, curveKeys(frames, 6, [&](JsonValue& key) { mixes(key, true); }));
    }
    if (!transformMap.empty()) map.add("transform", transformMap.take());

    // Path constraint timelines.
    Members pathMap;
    for (std::size_t i = 0, n = in_.count("path constraints with timelines"); i < n; ++i) {
        in_.context = animationContext_;
        const std::string& constraint = path_[in_.index(path_.size(), "path constraint", "path constraints")];
        JsonValue& timelines = pathMap.get(constraint);
        for (std::size_t t = 0, nt = in_.count("timelines of a path constraint"); t < nt; ++t) {
            inTimeline("a timeline of path constraint " + inQuotes(constraint));
            const std::size_t typeAt = in_.at();
            const int type = in_.byte();
            knownTimeline(typeAt, type, kSpinePathTimelines, "path constraint timeline");
            const char* kind = kSpinePathTimelines[type];
            inTimeline(std::string("the ") + kind + " timeline of path constraint " + inQuotes(constraint));
            const std::size_t frames = in_.count("keys");
            // Types 0 and 1, position and spacing, have one value with 0 as its default. Type 2,
            // the mix, has three values and the defaults of mixes.
            if (type < 2) {
                timelines.set(kind, timeline1(frames, 0));
            } else {
                timelines.set(kind, curveKeys(frames, 3, [&](JsonValue& key) { mixes(key, false); }));
            }
        }
    }
    if (!pathMap.empty()) map.add("path", pathMap.take());

    // Deform and sequence timelines, by skin, slot and attachment.
    std::vector<Members> bySkin(skins_.size());
    std::vector<std::size_t> skinOrder;
    for (std::size_t i = 0, n = in_.count("skins with attachment timelines"); i < n; ++i) {
        in_.context = animationContext_;
        const std::size_t skinIndex = in_.index(skins_.size(), "skin", "skins");
        const std::string& skinName = skins_[skinIndex].name;
        Members& slotMaps = bySkin[skinIndex];
        if (slotMaps.empty()) skinOrder.push_back(skinIndex);
        for (std::size_t s = 0, ns = in_.count("slots with attachment timelines"); s < ns; ++s) {
            in_.context = animationContext_ + ", the attachment timelines of skin " + inQuotes(skinName);
            const std::size_t slotIndex = in_.index(slots_.size(), "slot", "slots");
            const std::string& slotName = slots_[slotIndex];
            JsonValue& slotMap = slotMaps.get(slotName);
            for (std::size_t a = 0, na = in_.count("attachment timelines"); a < na; ++a) {
                inTimeline("the attachment timelines of slot " + inQuotes(slotName) + " in skin " + inQuotes(skinName));
                const std::size_t keyAt = in_.at();
                const std::string key(in_.requiredStringRef("the attachment of a timeline"));
                // The timeline's type byte alone does not tell whether it suits the attachment, so
                // the record made while reading the skins is needed below.
                const Attachment& attachment = skinAttachment(skinIndex, slotIndex, key, keyAt);
                // An attachment may have both a deform and a sequence timeline, which come as
                // separate entries. Both go into the one object for its key.
                if (!slotMap.find(key)) slotMap.add(key, JsonValue::object());
                JsonValue& attachmentMap = *slotMap.find(key);
                const std::size_t typeAt = in_.at();
                const int type = in_.byte();
                const std::size_t frames = in_.count("keys");
                const std::string of = " timeline of attachment " + inQuotes(key) + " in slot " + inQuotes(slotName) +
                                       " of skin " + inQuotes(skinName);
                JsonValue keys = JsonValue::array();
                if (type == 0) {
                    inTimeline("the deform" + of);
                    // Regions and points are the kinds read without a vertex list, so there is
                    // nothing that a deform could move.
                    if (attachment.kind == Kind::Region || attachment.kind == Kind::Point)
                        in_.fail(typeAt, "a deform timeline for an attachment without vertices");
                    // Nothing is read between the time and the curve byte; the vertex values
                    // follow the curve. The segment has a single curve, whatever the number of
                    // vertices.
                    keys = keysWithCurves(frames, 1, [](JsonValue&) {}, [&](JsonValue& k) {
                        const std::size_t end = in_.count("deformed vertex values");
                        // With no values the key has just its time and the file holds no offset
                        // either, so the offset must not be read in that case.
                        if (end > 0) {
                            addNumber(k, "offset", static_cast<double>(in_.count("the deform's first value")), 0);
                            JsonValue deltas = JsonValue::array();
                            for (std::size_t v = 0; v < end; ++v) deltas.push(in_.number());
                            k.add("vertices", std::move(deltas));
                        }
                    });
                    attachmentMap.set("deform", std::move(keys));
                } else if (type == 1) {
                    inTimeline("the sequence" + of);
                    if (!attachment.sequence) in_.fail(typeAt, "a sequence timeline for an attachment without a sequence");
                    // A missing delay means that of the key before, starting from 0. Delays of
                    // 0.1, 0.1 and 0.2 are therefore written on the first and third keys only.
                    double lastDelay = 0;
                    // As with slot attachments there are no curves here, so neither a Bezier count
                    // nor curve bytes are read.
                    for (std::size_t f = 0; f < frames; ++f) {
                        JsonValue k = JsonValue::object();
                        addNumber(k, "time", in_.number(), 0);
                        const std::size_t modeAt = in_.at();
                        const std::int32_t modeAndIndex = in_.int32();
                        // One number packs two: the low four bits are the mode and the rest the
                        // index. 0x23 is mode 3, "pingpong", at index 2. Four bits can hold up to
                        // 15, hence the check against the seven known modes.
                        const std::int32_t mode = modeAndIndex & 0xf;
                        if (mode > 6)
                            in_.fail(modeAt, "no sequence mode is numbered " + std::to_string(mode) + " (0 to 6)");
                        if (mode != 0) k.add("mode", kSpineSequenceModes[mode]);
                        addNumber(k, "index", modeAndIndex >> 4, 0);
                        const double delay = in_.number();
                        addNumber(k, "delay", delay, lastDelay);
                        // Updated for each key, whether or not its delay was written, so that the
                        // next one compares with the value in force.
                        lastDelay = delay;
                        keys.push(std::move(k));
                    }
                    attachmentMap.set("sequence", std::move(keys));
                } else {
                    inTimeline("the attachment timelines of slot " + inQuotes(slotName) + " in skin " + inQuotes(skinName));
                    in_.fail(typeAt, "no attachment timeline is of type " + std::to_string(type) +
                                         " (0 deform, 1 sequence)");
                }
            }
        }
    }
    if (!skinOrder.empty()) {
        JsonValue attachmentsMap = JsonValue::object();
        // Taken by the recorded order, not by skin index, so that the JSON lists skins as the
        // animation does.
        for (std::size_t skinIndex : skinOrder) attachmentsMap.add(skins_[skinIndex].name, bySkin[skinIndex].take());
        map.add("attachments", std::move(attachmentsMap));
    }

    // The draw order timeline.
    in_.context = animationContext_ + ", the draw order timeline";
    const std::size_t drawOrders = in_.count("draw order keys");
    if (drawOrders > 0) {
        JsonValue keys = JsonValue::array();
        for (std::size_t i = 0; i < drawOrders; ++i) {
            JsonValue key = JsonValue::object();
            addNumber(key, "time", in_.number(), 0);
            const std::size_t offsetCount = in_.count("slots moved");
            // Marks the places already given away within this one key, so each key starts with a
            // fresh list.
            std::vector<bool> taken(slots_.size(), false);
            JsonValue offsets = JsonValue::array();
            std::size_t next = 0;  // the lowest slot index the next entry may name
            for (std::size_t o = 0; o < offsetCount; ++o) {
                const std::size_t slotAt = in_.at();
                const std::size_t slotIndex = in_.index(slots_.size(), "slot", "slots");
                // Entries must name slots in strictly rising order, which also refuses a slot
                // listed twice in a key.
                if (slotIndex < next) in_.fail(slotAt, "the draw order's slots are not listed in setup order");
                next = slotIndex + 1;
                const std::size_t offsetAt = in_.at();
                // The offset may be negative but is stored as a plain variable-length number, not
                // zig-zag: -1 takes the five bytes ff ff ff ff 0f. Using signedVarint here would
                // give wrong offsets.
                const auto offset = static_cast<std::int32_t>(in_.varint());
                // Added in 64 bits so that an extreme offset cannot overflow before the range
                // check. With 4 slots, slot 1 and offset 2 give place 3, while offset 3 gives 4
                // and is refused.
                const std::int64_t place = static_cast<std::int64_t>(slotIndex) + offset;
                if (place < 0 || place >= static_cast<std::int64_t>(slots_.size()) ||
                    taken[static_cast<std::size_t>(place)])
                    in_.fail(offsetAt, "the offset " + std::to_string(offset) + " moves slot " +
                                           inQuotes(slots_[slotIndex]) + " off the draw order or onto another slot");
                taken[static_cast<std::size_t>(place)] = true;
                JsonValue entry = JsonValue::object();
                entry.add("slot", slots_[slotIndex]);
                entry.add("offset", offset);
                offsets.push(std::move(entry));
            }
            // A key that moves no slot has no "offsets", which stands for the setup order.
            if (offsetCount > 0) key.add("offsets", std::move(offsets));
            keys.push(std::move(key));
        }
        map.add("drawOrder", std::move(keys));
    }

    // The event timeline.
    in_.context = animationContext_ + ", the event timeline";
    const std::size_t eventCount = in_.count("event keys");
    if (eventCount > 0) {
        JsonValue keys = JsonValue::array();
        for (std::size_t i = 0; i < eventCount; ++i) {
            JsonValue key = JsonValue::object();
            addNumber(key, "time", in_.number(), 0);
            const Event& e = events_[in_.index(events_.size(), "event", "events")];
            key.add("name", e.name);
            // A key's numbers are compared with those of its event, because a missing member takes
            // the event's value and not 0.
            addNumber(key, "int", in_.signedVarint(), e.intValue);
            addNumber(key, "float", in_.number(), shortest(e.floatValue));
            // A flag says whether the key has a string of its own. If it does, the string is
            // written even when empty, as leaving it out would bring back the event's string.
            if (in_.boolean()) key.add("string", in_.string().value_or(std::string()));
            // Whether these two numbers are in the file depends on the event, not on the key, so
            // the flag kept by eventsSection is needed to stay in step.
            if (e.audio) {
                addNumber(key, "volume", in_.number(), 1);
                addNumber(key, "balance", in_.number(), 0);
            }
            keys.push(std::move(key));
        }
        map.add("events", std::move(keys));
    }
    animations.put(name, std::move(map));
}

// Runs the sections in file order. The order is also that of dependence: slots name bones,
// constraints name bones and slots, skins name all of these, and animations need the skins and
// events as well.
JsonValue Reader::read() {
    JsonValue root = JsonValue::object();
    header(root);
    bonesSection(root);
    slotsSection(root);
    ikSection(root);
    transformSection(root);
    pathSection(root);
    JsonValue skins = JsonValue::array();
    // The default skin comes before the count of the named ones, so that count does not include
    // it.
    skin(skins, true);
    in_.context = "the skins";
    const std::size_t named = in_.count("skins");
    for (std::size_t i = 0; i < named; ++i) skin(skins, false);
    // Linked meshes find their parents once every skin is read.
    for (const LinkedMesh& linked : linkedMeshes_) {
        in_.context = linked.where;
        const Skin* skin = nullptr;
        // The search does not stop at the first match, so of several skins with the same name the
        // last one is taken. A linked mesh that names no skin looks in "default".
        for (const Skin& s : skins_)
            if (linked.skin ? s.name == *linked.skin : s.name == "default") skin = &s;
        if (!skin)
            in_.fail(linked.at, "the linked mesh's skin " + inQuotes(linked.skin.value_or("default")) + " is not in the file");
        // The parent is looked up under the linked mesh's own slot. It may itself be a linked
        // mesh, whose own parent is checked in its turn of this loop.
        const auto parent = skin->attachments.find({linked.slot, linked.parent});
        if (parent == skin->attachments.end() ||
            (parent->second.kind != Kind::Mesh && parent->second.kind != Kind::LinkedMesh))
            in_.fail(linked.at, "skin " + inQuotes(skin->name) + " has no mesh " + inQuotes(linked.parent) + " in slot " +
                                    inQuotes(slots_[linked.slot]) + " for the linked mesh");
    }
    if (!skins.elements().empty()) root.add("skins", std::move(skins));
    eventsSection(root);
    in_.context = "the animations";
    const std::size_t animations = in_.count("animations");
    Members map;
    for (std::size_t i = 0; i < animations; ++i) animation(map);
    if (animations > 0) root.add("animations", map.take());
    return root;
}

}  // namespace

// Tells a binary skeleton from a JSON one by the first character that is not blank, after an
// optional UTF-8 byte order mark: "{" means JSON and anything else binary. Empty or blank input
// counts as binary, and nothing beyond that character is looked at, so readSpineBinary may still
// refuse the bytes.
bool looksLikeSpineBinary(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c != '{';
    }
    return true;
}

// Runs one Reader over the bytes and gives the tree, or the message of the first refusal; a partly
// built tree is dropped. `name` serves only to begin messages. Exceptions other than Refusal, such
// as running out of memory, pass through to the caller.
Result<JsonValue> readSpineBinary(std::string_view bytes, std::string_view name) {
    try {
        Reader reader(bytes, name);
        return Result<JsonValue>::success(reader.read());
    } catch (const Refusal& refusal) {
        return Result<JsonValue>::failure(refusal.text);
    }
}

}  // namespace rigwell
