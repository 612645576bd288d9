// Reading a project text: parse with a bounded depth, then check every known
// member before anything is taken, so a bad file is refused whole.
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

#include "io/DataUrl.h"
#include "io/JsonWriter.h"
#include "io/ProjectFile.h"

namespace rigwell {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxNesting = 256;
constexpr double kMaxId = std::numeric_limits<int>::max() - 1;  // the counter after it must still fit

// Builds the parsed tree like nlohmann's own DOM builder, but refuses deep
// nesting and moves each string out of the lexer instead of copying it.
class BoundedDomBuilder {
public:
    json root;
    std::string error;

    bool null() { return put(json(nullptr)); }
    bool boolean(bool value) { return put(json(value)); }
    bool number_integer(json::number_integer_t value) { return put(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return put(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return put(json(value)); }
    bool string(json::string_t& value) { return put(json(std::move(value))); }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t& name) {
        slot_ = &(*stack_.back())[std::move(name)];  // a repeated name keeps the last value
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        std::string text = ex.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " tag.
        if (!text.empty() && text.front() == '[') {
            const auto end = text.find("] ");
            if (end != std::string::npos) text.erase(0, end + 2);
        }
        error = std::move(text);
        return false;
    }

private:
    json* put(json&& value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& container = *stack_.back();
        if (container.is_array()) {
            container.get_ref<json::array_t&>().push_back(std::move(value));
            return &container.get_ref<json::array_t&>().back();
        }
        *slot_ = std::move(value);
        return slot_;
    }
    bool open(json&& container) {
        if (stack_.size() >= kMaxNesting) {
            error = "the text nests deeper than " + std::to_string(kMaxNesting) + " levels";
            return false;
        }
        stack_.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    std::vector<json*> stack_;
    json* slot_ = nullptr;
};

// Where a member sits, for the error message: bones[3].x. Rendered only on failure.
struct Where {
    const Where* parent = nullptr;
    std::string_view name;
    std::ptrdiff_t index = -1;

    Where member(std::string_view child) const { return Where{this, child, -1}; }
    Where element(std::size_t i) const { return Where{this, {}, static_cast<std::ptrdiff_t>(i)}; }

    std::string text() const {
        std::string out = parent ? parent->text() : std::string();
        if (index >= 0) {
            out += '[' + std::to_string(index) + ']';
        } else if (!name.empty()) {
            if (!out.empty()) out += '.';
            out += name;
        }
        return out;
    }
};

std::string kindOf(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "text";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

std::string numberText(double value) {
    std::string out;
    appendJsonNumber(out, value);
    return out == "null" ? std::string(std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity") : out;
}

// Thrown at the first offending member; caught once, at the top.
struct Refusal {
    std::string message;
};

[[noreturn]] void refuse(const Where& where, const std::string& expected, const std::string& found) {
    throw Refusal{where.text() + ": expected " + expected + ", found " + found};
}

double number(const json& value, const Where& where) {
    if (!value.is_number()) refuse(where, "a number", kindOf(value));
    const double d = value.get<double>();
    if (!std::isfinite(d)) refuse(where, "a finite number", numberText(d));
    return d;
}

// A decimal member. The writer stores a number that is not finite as null;
// such a member counts as missing and keeps its default, so that every file
// we save opens again.
template <class Field>
void readNumber(Field& field, const json& value, const Where& where) {
    if (value.is_null()) return;
    field = number(value, where);
}

int wholeNumber(const json& value, const Where& where) {
    const double d = number(value, where);
    if (d != std::trunc(d)) refuse(where, "a whole number", numberText(d));
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        refuse(where, "a whole number from -2147483648 to 2147483647", numberText(d));
    return static_cast<int>(d);
}

// Playback steps by 1000 / fps ms and the timeline spans duration frames;
// neither works below one.
int countFromOne(const json& value, const Where& where) {
    const int n = wholeNumber(value, where);
    if (n < 1) refuse(where, "a whole number from 1 to 2147483647", numberText(n));
    return n;
}

int id(const json& value, const Where& where) {
    const double d = number(value, where);
    if (d != std::trunc(d) || d < 0) refuse(where, "a non-negative whole number", numberText(d));
    if (d > kMaxId) refuse(where, "a whole number from 0 to 2147483646", numberText(d));
    return static_cast<int>(d);
}

std::string text(json& value, const Where& where) {
    if (!value.is_string()) refuse(where, "text", kindOf(value));
    return std::move(value.get_ref<std::string&>());
}

std::optional<std::string> textOrNull(json& value, const Where& where) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) refuse(where, "text or null", kindOf(value));
    return std::move(value.get_ref<std::string&>());
}

SharedText dataUrl(json& value, const Where& where) {
    if (!value.is_string()) refuse(where, "a data: URL", kindOf(value));
    if (!isDataUrl(value.get_ref<const std::string&>())) refuse(where, "a data: URL", "other text");
    return makeSharedText(std::move(value.get_ref<std::string&>()));
}

SharedText dataUrlOrNull(json& value, const Where& where) {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) refuse(where, "a data: URL or null", kindOf(value));
    return dataUrl(value, where);
}

json::object_t& object(json& value, const Where& where) {
    if (!value.is_object()) refuse(where, "an object", kindOf(value));
    return value.get_ref<json::object_t&>();
}

json::array_t& array(json& value, const Where& where) {
    if (!value.is_array()) refuse(where, "an array", kindOf(value));
    return value.get_ref<json::array_t&>();
}

// A member name that is a whole number in canonical form ("7", "-2"; not "07").
std::optional<long long> wholeName(const std::string& name) {
    std::string_view digits = name;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (name.front() == '-') {
        if (value == 0) return std::nullopt;  // "-0"
        value = -value;
    }
    return value;
}

// Reads the members of `record` that `fields` knows; the rest are ignored.
template <class Fields>
void readMembers(json& record, const Where& where, Fields&& fields) {
    auto& members = object(record, where);
    for (auto& [name, value] : members) fields(name, value, where.member(name));
}

void readPose(const std::string& name, json& value, const Where& at, BonePose& pose) {
    if (name == "x") readNumber(pose.x, value, at);
    else if (name == "y") readNumber(pose.y, value, at);
    else if (name == "rotation") readNumber(pose.rotation, value, at);
    else if (name == "scaleX") readNumber(pose.scaleX, value, at);
    else if (name == "scaleY") readNumber(pose.scaleY, value, at);
}

Bone readBone(json& record, const Where& where) {
    Bone bone;
    bool hasId = false;
    readMembers(record, where, [&](const std::string& name, json& value, const Where& at) {
        if (name == "id") bone.id = id(value, at), hasId = true;
        else if (name == "name") bone.name = text(value, at);
        else if (name == "parentId") bone.parentId = value.is_null() ? std::nullopt : std::optional<BoneId>(id(value, at));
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
    });
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    return bone;
}

Skin readSkin(json& record, const Where& where) {
    Skin skin;
    bool hasId = false;
    readMembers(record, where, [&](const std::string& name, json& value, const Where& at) {
        if (name == "id") skin.id = id(value, at), hasId = true;
        else if (name == "name") skin.name = text(value, at);
        else if (name == "color") skin.color = text(value, at);
    });
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    return skin;
}

Slot readSlot(json& record, const Where& where) {
    Slot slot;
    bool hasId = false;
    readMembers(record, where, [&](const std::string& name, json& value, const Where& at) {
        if (name == "id") slot.id = id(value, at), hasId = true;
        else if (name == "name") slot.name = text(value, at);
        else if (name == "boneId") slot.boneId = id(value, at);
        else if (name == "color") slot.color = text(value, at);
        else if (name == "attachmentName") slot.attachmentName = textOrNull(value, at);
        else if (name == "drawOrder") slot.drawOrder = wholeNumber(value, at);
    });
    if (!hasId) refuse(where.member("id"), "a non-negative whole number", "nothing");
    return slot;
}

Attachment readAttachment(json& record, const Where& where) {
    Attachment attachment;
    readMembers(record, where, [&](const std::string& name, json& value, const Where& at) {
        if (name == "slotId") attachment.slotId = id(value, at);
        else if (name == "name") attachment.name = text(value, at);
        else if (name == "type") attachment.type = text(value, at);
        else if (name == "imagePath") attachment.imagePath = text(value, at);
        else if (name == "imageData") attachment.imageData = dataUrlOrNull(value, at);
        else if (name == "width") readNumber(attachment.width, value, at);
        else if (name == "height") readNumber(attachment.height, value, at);
        else if (name == "x") readNumber(attachment.x, value, at);
        else if (name == "y") readNumber(attachment.y, value, at);
        else if (name == "rotation") readNumber(attachment.rotation, value, at);
        else if (name == "scaleX") readNumber(attachment.scaleX, value, at);
        else if (name == "scaleY") readNumber(attachment.scaleY, value, at);
    });
    return attachment;
}

template <class T, class ReadOne>
std::vector<T> readList(json& value, const Where& where, ReadOne readOne) {
    auto& elements = array(value, where);
    std::vector<T> list;
    list.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) list.push_back(readOne(elements[i], where.element(i)));
    return list;
}

BoneId boneIdName(const std::string& name, const Where& at) {
    const auto value = wholeName(name);
    if (!value || *value < 0 || *value > kMaxId) refuse(at, "a bone id as the member name", "\"" + name + "\"");
    return static_cast<BoneId>(*value);
}

std::map<BoneId, BonePose> readSetupPose(json& value, const Where& where) {
    std::map<BoneId, BonePose> setupPose;
    for (auto& [name, entry] : object(value, where)) {
        const Where at = where.member(name);
        const BoneId bone = boneIdName(name, at);
        BonePose pose;
        readMembers(entry, at, [&](const std::string& member, json& v, const Where& w) { readPose(member, v, w, pose); });
        setupPose[bone] = pose;
    }
    return setupPose;
}

KeyframeTable readKeyframes(json& value, const Where& where) {
    KeyframeTable table;
    for (auto& [name, frames] : object(value, where)) {
        const Where boneAt = where.member(name);
        const BoneId bone = boneIdName(name, boneAt);
        BoneKeys keys;
        for (auto& [frameName, entry] : object(frames, boneAt)) {
            const Where at = boneAt.member(frameName);
            const auto frame = wholeName(frameName);
            if (!frame || *frame < std::numeric_limits<int>::min() || *frame > std::numeric_limits<int>::max())
                refuse(at, "a whole frame number as the member name", "\"" + frameName + "\"");
            BonePose pose;
            std::optional<double> length;
            readMembers(entry, at, [&](const std::string& member, json& v, const Where& w) {
                if (member == "length") readNumber(length, v, w);
                else readPose(member, v, w, pose);
            });
            keys[static_cast<int>(*frame)] = Keyframe(pose, length);
        }
        table.set(bone, std::move(keys));
    }
    return table;
}

ProjectDocument readDocument(json& root) {
    const Where top;
    if (!root.is_object()) throw Refusal{"the project must be a JSON object, found " + kindOf(root)};
    ProjectDocument document;
    for (auto& [name, value] : root.get_ref<json::object_t&>()) {
        const Where at = top.member(name);
        if (value.is_null()) continue;  // a null member counts as missing
        if (name == "version") document.version = text(value, at);
        else if (name == "bones") document.bones = readList<Bone>(value, at, readBone);
        else if (name == "skins") document.skins = readList<Skin>(value, at, readSkin);
        else if (name == "activeSkinId") document.activeSkinId = id(value, at);
        else if (name == "setupPose") document.setupPose = readSetupPose(value, at);
        else if (name == "slots") document.slots = readList<Slot>(value, at, readSlot);
        else if (name == "attachments") document.attachments = readList<Attachment>(value, at, readAttachment);
        else if (name == "keyframes") document.keyframes = readKeyframes(value, at);
        else if (name == "duration") document.duration = countFromOne(value, at);
        else if (name == "fps") document.fps = countFromOne(value, at);
        else if (name == "backgroundImage") document.backgroundImage = dataUrlOrNull(value, at);
        else if (name == "audioData") document.audioData = dataUrlOrNull(value, at);
        else if (name == "audioName") document.audioName = textOrNull(value, at);
        else if (name == "audioVolume") readNumber(document.audioVolume, value, at);
        else if (name == "audioOffsetFrames") document.audioOffsetFrames = wholeNumber(value, at);
    }
    return document;
}

}  // namespace

Result<ProjectDocument> readProjectText(std::string_view text) {
    if (text.size() > kMaxProjectFileBytes) return Result<ProjectDocument>::failure("the project is larger than 2 GB");
    BoundedDomBuilder builder;
    const bool parsed = json::sax_parse(text, &builder, json::input_format_t::json, true);
    if (!parsed) return Result<ProjectDocument>::failure(builder.error.empty() ? "the text is not valid JSON" : builder.error);
    try {
        return Result<ProjectDocument>::success(readDocument(builder.root));
    } catch (const Refusal& refusal) {
        return Result<ProjectDocument>::failure(refusal.message);
    }
}

}  // namespace rigwell
