/*
 * Turns the text of a Spine skeleton JSON file into a project document, with lists of what was
 * left out or altered on the way. Reader walks the parsed tree in order of dependence: bones,
 * slots, skins, then animations, each looking up names that the step before registered. Timelines
 * stay in seconds and in the runtime's relative values until all are read, because one frame rate
 * is chosen from all their times; only then are they turned into tracks. Trouble goes three ways:
 * refuse ends the import with a message, while out_.unsupported and out_.moved collect notes and
 * the reading goes on.
 */
#include "io/SpineImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "io/JsonTree.h"
#include "io/SpineImportReading.h"
#include "io/SpineExportLooks.h"
#include "model/AttachmentKinds.h"
#include "model/BoneWorld.h"
#include "model/Events.h"
#include "model/Sequences.h"
#include "model/SlotLook.h"
#include "model/TrackKinds.h"

namespace rigwell {

namespace {

using namespace spine_import;

// An animation as read, before a frame rate exists: key times and end are in seconds. The end also
// counts keys of timelines that are not imported, so the converted animation can last longer than
// its tracks.
struct SpineAnimation {
    std::string name;
    double end = 0;
    std::vector<SpineTimeline> timelines;
};

// Holds the state of one import. It is good for a single call of read: the lists fill up as the
// file is walked, ids are given out from their sizes, and the result is moved out at the end.
class Reader {
public:
    explicit Reader(const SpineImportChoices& choices) : choices_(choices) {}

    // The order of the calls matters. Each reader fills the maps that the next one searches:
    // boneIds_ for slots and bone timelines, slotIds_ for skins and slot timelines, inSkins_ and
    // attachments_ for attachment timelines, eventIds_ for event keys. Moving one ahead of its
    // source would refuse valid names as unknown.
    SpineSkeletonImport read(const Value& root) {
        expect(root, JsonKind::Object, "skeleton file");
        if (auto header = member(root, "skeleton"); header && !header->isNull()) readHeader(*header);
        const auto bones = member(root, "bones");
        if (!bones) refuse("bones", "the skeleton has no bones");
        readBones(*bones);
        if (auto slots = member(root, "slots")) readSlots(*slots);
        // Runs once the bones are known, since it is handed both the bones and their ids. Its
        // result is kept in ik_ for the animations' "ik" part and for the document.
        ik_ = readSpineIk(root, bones_, boneIds_, out_.unsupported);
        for (const char* list : {"transform", "path", "physics"}) {
            if (auto constraints = member(root, list)) listConstraints(*constraints, list);
        }
        if (auto skins = member(root, "skins")) readSkins(*skins);
        // Meshes are linked after all skins are read, when every attachment one may refer to has
        // been seen. The regions name attachments by position, so attachments_ and out_.regions go
        // into this call together. It must stay ahead of the animations, which look attachments up
        // and hold pointers into the list.
        dropAttachments(attachments_, out_.regions, meshes_.link(attachments_, skins_, out_.unsupported));
        if (auto events = member(root, "events"); events && !events->isNull()) readEventDefinitions(*events);
        if (auto animations = member(root, "animations")) readAnimations(*animations);
        // Top-level members that no reader above takes are listed by name. The constraint lists
        // are in the known names because their entries have been listed one by one already.
        for (const auto& m : root.members())
            if (!among(m.name, {"skeleton", "bones", "slots", "ik", "transform", "path", "physics", "skins", "events",
                                "animations"}))
                note("member", std::string(m.name));
        // Conversion waits until here because the frame rate depends on the key times of all
        // animations. finishDocument comes last, as it moves the converted animations into the
        // document and copies the rate found.
        buildAnimations();
        finishDocument();
        return std::move(out_);
    }

private:
    void note(std::string kind, std::string name) { out_.unsupported.push_back({std::move(kind), std::move(name)}); }

    // A header without a version is accepted; a version that is given must begin with "4.1" or
    // "4.0", or the import ends here before anything else is read. The two folders are handed on
    // as written.
    void readHeader(const Value& header) {
        expect(header, JsonKind::Object, "skeleton");
        if (auto version = text(header, "spine", "skeleton")) {
            if (version->rfind("4.1", 0) != 0 && version->rfind("4.0", 0) != 0)
                refuse("skeleton.spine", "the skeleton is for Spine " + *version + "; this reads Spine 4.1 files");
        }
        if (auto images = text(header, "images", "skeleton")) out_.imagesFolder = *images;
        if (auto audio = text(header, "audio", "skeleton")) out_.audioFolder = *audio;
    }

    // Parents are looked up among the bones read so far. A bone therefore cannot name itself, a
    // later bone or an unknown one as its parent, which rules out cycles without a separate test.
    void readBones(const Value& list) {
        expect(list, JsonKind::Array, "bones");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value b = list.element(i);
            const std::string at = "bones[" + std::to_string(i) + "]";
            expect(b, JsonKind::Object, at);
            const auto name = text(b, "name", at);
            if (!name) refuse(at + ".name", "a bone needs a name");
            if (boneIds_.count(*name)) refuse(at + ".name", "a second bone named " + inQuotes(*name));
            Bone bone;
            // Ids run from 1 in file order, so the id is the bone's position plus one. A bone is
            // either added or ends the import, so no gaps arise.
            bone.id = static_cast<BoneId>(i) + 1;
            bone.name = *name;
            if (auto parent = text(b, "parent", at)) {
                const auto it = boneIds_.find(*parent);
                if (it == boneIds_.end())
                    refuse(at + ".parent", "no bone named " + inQuotes(*parent) + " comes before this one");
                bone.parentId = it->second;
            } else if (i > 0) {
                // The runtime takes any bone without a parent as a root.
            }
            // Spine's y points up and its angles run counter-clockwise.
            bone.length = number(b, "length", 0, at);
            bone.x = number(b, "x", 0, at);
            // Going from y up to y down mirrors the frame, which flips y and every angle but
            // leaves x, length and scales alone. A bone at y 12 turned by 30 degrees is stored
            // with y -12 and rotation -30.
            bone.y = -number(b, "y", 0, at);
            bone.rotation = -number(b, "rotation", 0, at);
            bone.scaleX = number(b, "scaleX", 1, at);
            bone.scaleY = number(b, "scaleY", 1, at);
            bone.shearX = -number(b, "shearX", 0, at);
            bone.shearY = -number(b, "shearY", 0, at);
            // A missing "transform" means normal inheritance, so this is set first and replaced
            // when a word is given.
            bone.inherit = Inherit::Normal;
            if (auto word = text(b, "transform", at)) {
                // The editor's own mode is turned away along with unknown words, since it is not
                // one that a skeleton file may name.
                const auto mode = inheritByWord(*word);
                if (!mode || *mode == Inherit::Rigwell)
                    refuse(at + ".transform", inQuotes(*word) +
                                                  " is not a way to inherit (normal, onlyTranslation, "
                                                  "noRotationOrReflection, noScale, noScaleOrReflection)");
                bone.inherit = *mode;
            }
            if (auto skin = member(b, "skin"); skin && skin->kind() == JsonKind::Boolean && skin->boolean())
                note("skin bone", at + " " + inQuotes(*name));
            for (const auto& m : b.members()) {
                if (m.name == "color") note("bone colour", at + " " + inQuotes(*name));
                else if (!among(m.name, {"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY",
                                         "shearX", "shearY", "transform", "skin", "inheritScale", "inheritRotation"}))
                    note("bone member", at + "." + std::string(m.name));
            }
            // The name is copied into the map before the bone is moved into the list; the other
            // way round the map would get a moved-from string.
            boneIds_.emplace(bone.name, bone.id);
            bones_.push_back(std::move(bone));
        }
        // An empty array gets the same answer as a missing one, so the code after this can count
        // on at least one bone.
        if (bones_.empty()) refuse("bones", "the skeleton has no bones");
    }

    void readSlots(const Value& list) {
        expect(list, JsonKind::Array, "slots");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value s = list.element(i);
            const std::string at = "slots[" + std::to_string(i) + "]";
            expect(s, JsonKind::Object, at);
            const auto name = text(s, "name", at);
            if (!name) refuse(at + ".name", "a slot needs a name");
            if (slotIds_.count(*name)) refuse(at + ".name", "a second slot named " + inQuotes(*name));
            const auto boneName = text(s, "bone", at);
            if (!boneName) refuse(at + ".bone", "the slot " + inQuotes(*name) + " names no bone");
            const auto bone = boneIds_.find(*boneName);
            if (bone == boneIds_.end()) refuse(at + ".bone", "no bone named " + inQuotes(*boneName));
            Slot slot;
            // The id is the position in slots_ plus one. readDrawOrder goes back from id to
            // position by subtracting one, so slots must not be skipped or reordered here.
            slot.id = static_cast<SlotId>(i) + 1;
            slot.name = *name;
            slot.boneId = bone->second;
            // The name is taken unchecked because the skins have not been read yet. finishDocument
            // clears it if the slot has no attachment of that name.
            slot.attachmentName = text(s, "attachment", at);
            slot.drawOrder = static_cast<int>(i);
            // The setup draw order is the slots' order in the file.
            slot.drawIndex = static_cast<int>(i);
            // The light colour may carry alpha, as 8 digits or 6; the dark colour must have
            // exactly 6. A slot without either member keeps the defaults of Slot.
            if (auto color = text(s, "color", at)) slot.tint = colorOf(*color, true, at + ".color");
            if (auto dark = text(s, "dark", at)) slot.dark = colorOf(*dark, false, at + ".dark");
            if (auto blend = text(s, "blend", at)) {
                const auto mode = blendByWord(*blend);
                if (!mode) refuse(at + ".blend", inQuotes(*blend) + " is not a blend mode (normal, additive, multiply, screen)");
                slot.blend = *mode;
            }
            for (const auto& m : s.members())
                if (!among(m.name, {"name", "bone", "attachment", "color", "dark", "blend"}))
                    note("slot member", at + "." + std::string(m.name));
            slotIds_.emplace(slot.name, slot.id);
            slots_.push_back(std::move(slot));
        }
    }

    // "rrggbbaa" (or "rrggbb" without alpha) as the runtime reads it.
    static Rgba colorOf(std::string_view hex, bool alpha, const std::string& at) {
        // The length is tested before parsing, so hex[0] below is reached only for a string of 6
        // or 8 characters and an empty one is not indexed. A leading '#' is refused even if the
        // parser would take it.
        const auto color = hex.size() == 8 || hex.size() == 6 ? parseHexColor(hex) : std::nullopt;
        if (!color || hex[0] == '#' || (!alpha && hex.size() != 6))
            refuse(at, inQuotes(hex) + " is not a colour (" + (alpha ? "8" : "6") + " hexadecimal digits)");
        return *color;
    }

    static bool isWhite(std::string_view rgba) {
        std::string s(rgba);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char from non-ASCII text can hold.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s == "ffffffff" || s == "ffffff";
    }

    // Puts the entries of a constraint list on the unsupported list, by position and name, and
    // imports nothing from them.
    void listConstraints(const Value& list, const std::string& kind) {
        expect(list, JsonKind::Array, kind);
        static const std::map<std::string, std::string> words = {
            {"ik", "IK constraint"}, {"transform", "transform constraint"}, {"path", "path constraint"},
            {"physics", "physics constraint"}};
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = kind + "[" + std::to_string(i) + "]";
            expect(list.element(i), JsonKind::Object, at);
            const auto name = text(list.element(i), "name", at);
            // words.at throws for a kind missing from the map, so a list name added to the loop in
            // read needs its words here too. An entry without a name is listed with empty quotes.
            note(words.at(kind), at + " " + inQuotes(name.value_or("")));
        }
    }

    void readSkins(const Value& skins) {
        // 4.x writes an array of skins; 3.x an object of them.
        if (skins.kind() == JsonKind::Object) {
            // Text order matters here, because skin ids are given out in the order the skins are
            // met.
            for (const auto& m : skins.membersInTextOrder())
                readSkin(std::string(m.name), m.value, "skins." + std::string(m.name));
            return;
        }
        expect(skins, JsonKind::Array, "skins");
        for (std::size_t i = 0; i < skins.size(); ++i) {
            const std::string at = "skins[" + std::to_string(i) + "]";
            const Value skin = skins.element(i);
            expect(skin, JsonKind::Object, at);
            const auto name = text(skin, "name", at);
            if (!name) refuse(at + ".name", "a skin needs a name");
            const auto attachments = member(skin, "attachments");
            for (const auto& m : skin.members())
                if (!among(m.name, {"name", "attachments"})) note("skin member", at + "." + std::string(m.name));
            // A skin without attachments is still passed on, so that it gets its id and a timeline
            // or a second skin of that name is recognised.
            readSkin(*name, attachments ? *attachments : std::optional<Value>(), at);
        }
    }

    // A skin and its attachments under `at` (the skin's own member in the
    // 4.x form, the attachments themselves in the 3.x one): "default" is the
    // project's default skin, any other a named skin of its own.
    void readSkin(const std::string& skinName, const std::optional<Value>& attachments, const std::string& skinAt) {
        // skinNames_ also holds "default", which does not go into skins_, so a second default skin
        // is caught as well.
        if (!skinNames_.insert(skinName).second) refuse(skinAt + ".name", "a second skin named " + inQuotes(skinName));
        // Id 0 stands for the default skin. Named skins count from 1, so the first one pushed to
        // skins_ gets 1 and the next 2.
        AttachmentSkinId skin = 0;
        if (skinName != kDefaultSkinName) {
            if (skinName.empty()) refuse(skinAt + ".name", "a skin needs a name");
            skin = static_cast<AttachmentSkinId>(skins_.size()) + 1;
            skins_.push_back({skin, skinName});
        }
        if (!attachments || attachments->isNull()) return;
        // The path itself tells the two file forms apart: "skins[2]" comes from the array and
        // needs ".attachments" added in messages, while "skins.hat" already is the attachments
        // object.
        const std::string at = skinAt.rfind("skins[", 0) == 0 ? skinAt + ".attachments" : skinAt;
        expect(*attachments, JsonKind::Object, at);
        for (const auto& slotEntry : attachments->members()) {
            const std::string slotAt = at + "." + std::string(slotEntry.name);
            const auto slot = slotIds_.find(std::string(slotEntry.name));
            if (slot == slotIds_.end()) refuse(slotAt, "no slot named " + inQuotes(slotEntry.name));
            expect(slotEntry.value, JsonKind::Object, slotAt);
            for (const auto& entry : slotEntry.value.members()) readAttachment(slot->second, skin, entry, slotAt);
        }
    }

    // Sorts one skin entry by its type: guides and meshes go to their own readers, unknown types
    // are listed, and a region is read here. An entry without a type is a region.
    void readAttachment(SlotId slot, AttachmentSkinId skin, const JsonTree::Member& entry, const std::string& slotAt) {
        const std::string at = slotAt + "." + std::string(entry.name);
        const Value a = entry.value;
        expect(a, JsonKind::Object, at);
        const std::string type = text(a, "type", at).value_or("region");
        // Recorded before the type is looked at, so that a timeline of an attachment left out can
        // be told from a timeline of one that does not exist. The first is listed, the second ends
        // the import.
        inSkins_.insert({skin, slot, std::string(entry.name)});
        if (type == "boundingbox" || type == "point") return readGuide(slot, skin, entry, at, type);
        if (type == "mesh" || type == "linkedmesh") {
            if (auto mesh = meshes_.read(a, at, slot, std::string(entry.name), skin, out_.unsupported)) {
                // attachments_.size() is the position the mesh takes on the next line. The region
                // has to be pushed first, while that number is right and the image path has not
                // been moved away.
                out_.regions.push_back({attachments_.size(), mesh->imagePath, at});
                attachments_.push_back(std::move(*mesh));
            }
            return;
        }
        if (type != "region") {
            note(type + " attachment", at);
            return;
        }
        Attachment attachment;
        attachment.slotId = slot;
        attachment.skin = skin;
        attachment.name = std::string(entry.name);
        const std::string shownName = text(a, "name", at).value_or(attachment.name);
        // The path falls back in two steps: "path", then "name", then the entry's key. With key
        // "arm", name "arm_left" and no path the picture is "arm_left", while the attachment
        // itself keeps the name "arm" that slots and keys use.
        const std::string path = text(a, "path", at).value_or(shownName);
        if (shownName != attachment.name) note("attachment named apart from its key", at + " " + inQuotes(shownName));
        attachment.imagePath = path;
        // The bone's frame as the runtime has it, read y down; the editor
        // shows a picture at half its size times its scale.
        attachment.x = number(a, "x", 0, at);
        attachment.y = -number(a, "y", 0, at);
        attachment.rotation = -number(a, "rotation", 0, at);
        // A file scale of 1 becomes 2 and a scale of 0.5 becomes 1. A missing scale counts as 1
        // and so becomes 2 as well.
        attachment.scaleX = 2 * number(a, "scaleX", 1, at);
        attachment.scaleY = 2 * number(a, "scaleY", 1, at);
        attachment.width = number(a, "width", 32, at);
        attachment.height = number(a, "height", 32, at);
        // The colour is checked even though it is not stored: a malformed one ends the import,
        // white passes silently, and anything else is listed.
        if (auto color = text(a, "color", at)) {
            colorOf(*color, true, at + ".color");
            if (!isWhite(*color)) note("attachment colour", at);
        }
        for (const auto& m : a.members())
            if (!among(m.name, {"type", "name", "path", "x", "y", "rotation", "scaleX", "scaleY", "width", "height",
                                "color", "sequence"}))
                note("attachment member", at + "." + std::string(m.name));
        // A plain region asks for one picture, while a sequence pushes one request per picture
        // itself. Both use attachments_.size() as the position, so the attachment must be pushed
        // after them.
        if (auto sequence = member(a, "sequence"); sequence && !sequence->isNull()) {
            readRegionSequence(*sequence, at + ".sequence", path, attachment);
        } else {
            out_.regions.push_back({attachments_.size(), path, at});
        }
        attachments_.push_back(std::move(attachment));
    }

    // A region shown as a sequence of pictures: the atlas holds one region
    // per picture, named by the path and its number as the runtime names them.
    void readRegionSequence(const Value& s, const std::string& at, const std::string& path, Attachment& attachment) {
        expect(s, JsonKind::Object, at);
        // The count falls back to 0, which fails the next test, so a sequence has to state it. The
        // upper bound keeps the resize and the loop over pictures within reason.
        const double count = number(s, "count", 0, at);
        if (count < 1 || count != std::floor(count) || count > 100000)
            refuse(at + ".count", "a sequence needs a whole count of pictures, 1 or more");
        const double start = number(s, "start", 1, at);
        const double digits = number(s, "digits", 0, at);
        const double setup = number(s, "setup", 0, at);
        // The bound of 1e9 keeps the number inside the range of int for the cast below.
        if (start != std::floor(start) || std::abs(start) > 1e9) refuse(at + ".start", "the first number must be whole");
        if (digits != std::floor(digits) || digits < 0 || digits > 64)
            refuse(at + ".digits", "the digits must be a whole number from 0 to 64");
        if (setup != std::floor(setup) || setup < 0) refuse(at + ".setup", "the setup picture must be a whole number, 0 or more");
        for (const auto& m : s.members())
            if (!among(m.name, {"count", "start", "digits", "setup"})) note("sequence member", at + "." + std::string(m.name));
        RegionSequence sequence;
        sequence.start = static_cast<int>(start);
        // The pictures are read by their own names; the project numbers them
        // again on export with at most nine digits.
        sequence.digits = static_cast<int>(std::min(digits, 9.0));
        if (digits > 9) out_.moved.push_back({"more than nine digits, numbered again with nine on export", at + ".digits"});
        sequence.images.resize(static_cast<std::size_t>(count));
        // The index is held within the pictures: with 5 pictures a setup of 7 becomes 4. The clamp
        // is noted below.
        sequence.setupIndex = static_cast<int>(std::min(setup, count - 1));
        // The runtime shows the last picture for a setup index past the end.
        if (setup > count - 1) out_.moved.push_back({"setup picture past the last, the last shown", at + ".setup"});
        // The copy keeps the full digit count for looking up pictures. With 12 digits the project
        // stores 9, yet the names asked of the atlas are still formed with 12.
        RegionSequence naming = sequence;
        naming.digits = static_cast<int>(digits);
        // All pictures carry the position of the same attachment and differ in the last number,
        // the picture's place in the sequence counted from 0.
        for (int i = 0; i < static_cast<int>(count); ++i)
            out_.regions.push_back({attachments_.size(), spineSequenceImageName(path, naming, i), at, i});
        attachment.imagePath = path;
        attachment.sequence = std::move(sequence);
    }

    // A bounding box (its polygon on the bone) or a point (a place and an
    // angle on the bone), in the editor's axes.
    void readGuide(SlotId slot, AttachmentSkinId skin, const JsonTree::Member& entry, const std::string& at,
                   const std::string& type) {
        // Guides have no picture, so nothing is added to out_.regions on this path.
        const Value a = entry.value;
        Attachment attachment;
        attachment.slotId = slot;
        attachment.skin = skin;
        attachment.name = std::string(entry.name);
        const std::string shownName = text(a, "name", at).value_or(attachment.name);
        if (shownName != attachment.name) note("attachment named apart from its key", at + " " + inQuotes(shownName));
        if (auto color = text(a, "color", at)) {
            colorOf(*color, true, at + ".color");
            // The project has no place for this colour, so it is listed whatever it is, white
            // included.
            note(type + " colour", at);
        }
        if (type == "point") {
            attachment.type = std::string(attachmentKind(AttachmentKind::Point).type);
            attachment.x = number(a, "x", 0, at);
            attachment.y = -number(a, "y", 0, at);
            attachment.rotation = -number(a, "rotation", 0, at);
            for (const auto& m : a.members())
                if (!among(m.name, {"type", "name", "x", "y", "rotation", "color"}))
                    note("attachment member", at + "." + std::string(m.name));
        } else {
            attachment.type = std::string(attachmentKind(AttachmentKind::BoundingBox).type);
            // A missing count becomes -1 and fails the test for at least 3 corners.
            const double count = number(a, "vertexCount", -1, at);
            if (count < 3 || count != std::floor(count) || count > 1e6)
                refuse(at + ".vertexCount", "a bounding box needs a whole count of 3 corners or more");
            const auto vertices = member(a, "vertices");
            if (!vertices || vertices->isNull()) refuse(at + ".vertices", "a bounding box needs its vertices");
            expect(*vertices, JsonKind::Array, at + ".vertices");
            // All elements are checked to be numbers first, so the loop below can read them
            // without testing.
            for (std::size_t i = 0; i < vertices->size(); ++i)
                expect(vertices->element(i), JsonKind::Number, at + ".vertices[" + std::to_string(i) + "]");
            const auto corners = static_cast<std::size_t>(count);
            // A plain polygon holds two numbers per corner, so 4 corners need exactly 8. Fewer is
            // an error; more means the corners carry bones and weights, and the box is listed and
            // left out.
            if (vertices->size() != 2 * corners) {
                // Weighted to several bones: not a polygon on one bone.
                if (vertices->size() < 2 * corners)
                    refuse(at + ".vertices", "holds " + std::to_string(vertices->size()) + " numbers for " +
                                                 std::to_string(corners) + " corners");
                note("weighted bounding box", at);
                // Leaves without adding the attachment. Its key stays in inSkins_, so timelines
                // naming it are still recognised.
                return;
            }
            for (std::size_t i = 0; i < corners; ++i) {
                // The numbers run x, y, x, y: corner 2 is found at elements 4 and 5. As y is
                // negated, the polygon's winding is reversed on screen axes but the order of its
                // corners stays.
                const double x = vertices->element(2 * i).number(), y = vertices->element(2 * i + 1).number();
                if (!std::isfinite(x) || !std::isfinite(y))
                    refuse(at + ".vertices[" + std::to_string(2 * i) + "]", "the number is too large");
                attachment.vertices.push_back(Point{x, -y});
            }
            for (const auto& m : a.members())
                if (!among(m.name, {"type", "name", "vertexCount", "vertices", "color"}))
                    note("attachment member", at + "." + std::string(m.name));
        }
        attachments_.push_back(std::move(attachment));
    }

    // The events the animations fire, in the file's order: each one's
    // values, and the sound it plays from the skeleton's audio folder.
    void readEventDefinitions(const Value& events) {
        expect(events, JsonKind::Object, "events");
        for (const auto& entry : events.membersInTextOrder()) {
            const std::string at = "events." + std::string(entry.name);
            expect(entry.value, JsonKind::Object, at);
            const Value e = entry.value;
            EventDefinition event;
            // The id is the position in events_ plus one, which readEventTimeline relies on to get
            // back to the definition.
            event.id = static_cast<EventId>(events_.size()) + 1;
            event.name = std::string(entry.name);
            if (event.name.empty()) refuse(at, "an event needs a name");
            event.intValue = wholeNumber(e, "int", 0, at);
            event.floatValue = number(e, "float", 0, at);
            event.text = text(e, "string", at).value_or("");
            // Volume and balance are read only for an event with a sound; otherwise the values of
            // EventDefinition stand. An empty audio name counts as no sound.
            if (auto audio = text(e, "audio", at); audio && !audio->empty()) {
                event.volume = number(e, "volume", 1, at);
                event.balance = number(e, "balance", 0, at);
                // events_.size() is the position this event takes at the end of the loop body, so
                // the sound must be recorded before the push.
                out_.audio.push_back({events_.size(), *audio, at + ".audio"});
            }
            for (const auto& m : e.members())
                if (!among(m.name, {"int", "float", "string", "audio", "volume", "balance"}))
                    note("event member", at + "." + std::string(m.name));
            eventIds_.emplace(event.name, event.id);
            events_.push_back(std::move(event));
        }
    }

    static int wholeNumber(const Value& object, std::string_view name, int fallback, const std::string& at) {
        const double v = number(object, name, fallback, at);
        // Converting a double outside the range of int is undefined, so the range is tested ahead
        // of the cast. The test is symmetric: -2147483647 passes and -2147483648 is refused.
        if (v != std::floor(v) || std::abs(v) > 2147483647.0)
            refuse(at + "." + std::string(name), "expected a whole number, found " + std::to_string(v));
        return static_cast<int>(v);
    }

    // The events fired: each key's event and the values it gives of its own.
    SpineTimeline readEventTimeline(const Value& list, const std::string& at) {
        expect(list, JsonKind::Array, at);
        // Target 0 because events belong to the whole animation and not to a bone or slot.
        SpineTimeline timeline{TrackKind::Event, 0, {}, at};
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value k = list.element(i);
            const std::string keyAt = at + "[" + std::to_string(i) + "]";
            expect(k, JsonKind::Object, keyAt);
            SpineKey key;
            key.at = keyAt;
            key.time = number(k, "time", 0, keyAt);
            // Equal times are allowed, since several events may fire at once; a step back ends the
            // import.
            if (!timeline.keys.empty() && key.time < timeline.keys.back().time)
                refuse(keyAt + ".time", "the keys must run in time order");
            const auto name = text(k, "name", keyAt);
            // A key without a name takes the same way as one with an unknown name: the iterator is
            // the end and the import stops with the name in quotes.
            const auto id = name ? eventIds_.find(*name) : eventIds_.end();
            if (id == eventIds_.end()) refuse(keyAt + ".name", "no event named " + inQuotes(name.value_or("")));
            const EventDefinition& definition = events_[static_cast<std::size_t>(id->second - 1)];
            EventKey event;
            event.event = id->second;
            // Presence is tested apart from the value. The flag in own is what tells a key that
            // says 0 from a key that says nothing and leaves the event's value in force.
            if (auto v = member(k, "int"); v && !v->isNull()) {
                event.own |= kOwnInt;
                event.intValue = wholeNumber(k, "int", 0, keyAt);
            }
            if (auto v = member(k, "float"); v && !v->isNull()) {
                event.own |= kOwnFloat;
                event.floatValue = number(k, "float", 0, keyAt);
            }
            if (auto v = text(k, "string", keyAt)) {
                event.own |= kOwnText;
                event.text = *v;
            }
            // The runtime gives a sounding event the key's volume and
            // balance (1 and 0 unless it has its own); the project the event's.
            const bool sounds = std::any_of(out_.audio.begin(), out_.audio.end(),
                                            [&](const SpineAudioUse& use) { return events_[use.event].id == event.event; });
            // The fallbacks are the runtime's 1 and 0, not the event's. For an event of volume
            // 0.5, a key without a volume would sound at 1, which differs and is listed.
            if (sounds && (number(k, "volume", 1, keyAt) != definition.volume ||
                           number(k, "balance", 0, keyAt) != definition.balance))
                note("event key volume or balance apart from its event's", keyAt);
            for (const auto& m : k.members())
                if (!among(m.name, {"time", "name", "int", "float", "string", "volume", "balance"}))
                    note("event key member", keyAt + "." + std::string(m.name));
            key.event = event;
            // The runtime's first frame fires the events keyed before the start too.
            if (key.time < 0) {
                out_.moved.push_back({"event key before the start, fired at the start", keyAt});
                key.time = 0;
            }
            timeline.keys.push_back(std::move(key));
        }
        return timeline;
    }

    // The sequence and deform timelines under animations.<name>.attachments:
    // skin, slot, attachment, then the timeline.
    void readAttachmentTimelines(const Value& skins, const std::string& at, SpineAnimation& animation) {
        // Walks skin, slot, attachment and timeline, and treats the two known kinds differently: a
        // deform timeline goes straight into the animation, while sequence timelines are gathered
        // by slot and settled after the walk.
        expect(skins, JsonKind::Object, at);
        // slot -> the sequence timelines of its attachments, by attachment.
        std::map<SlotId, std::vector<std::pair<const Attachment*, SpineTimeline>>> bySlot;
        for (const auto& skinEntry : skins.members()) {
            const std::string skinAt = at + "." + std::string(skinEntry.name);
            const auto skinId = skinNamed(std::string(skinEntry.name));
            if (!skinId) refuse(skinAt, "no skin named " + inQuotes(skinEntry.name));
            expect(skinEntry.value, JsonKind::Object, skinAt);
            for (const auto& slotEntry : skinEntry.value.members()) {
                const std::string slotAt = skinAt + "." + std::string(slotEntry.name);
                const auto slot = slotIds_.find(std::string(slotEntry.name));
                if (slot == slotIds_.end()) refuse(slotAt, "no slot named " + inQuotes(slotEntry.name));
                expect(slotEntry.value, JsonKind::Object, slotAt);
                for (const auto& attachmentEntry : slotEntry.value.members()) {
                    const std::string attachmentAt = slotAt + "." + std::string(attachmentEntry.name);
                    expect(attachmentEntry.value, JsonKind::Object, attachmentAt);
                    // Stays null when the skin, slot and name match no imported attachment. The
                    // pointer is kept in bySlot past this loop, which works because attachments_
                    // does not change while animations are read.
                    const Attachment* attachment = nullptr;
                    for (const Attachment& a : attachments_)
                        if (a.slotId == slot->second && a.skin == *skinId && a.name == attachmentEntry.name) attachment = &a;
                    for (const auto& timeline : attachmentEntry.value.members()) {
                        const std::string tAt = attachmentAt + "." + std::string(timeline.name);
                        if (timeline.name == "deform") {
                            // A null attachment whose key is in inSkins_ is one that was left out,
                            // and it is passed on as null. One that is in neither place ends the
                            // import.
                            if (!attachment && !inSkins_.count({*skinId, slot->second, std::string(attachmentEntry.name)}))
                                refuse(attachmentAt, "the skin has no attachment " + inQuotes(attachmentEntry.name) +
                                                         " in the slot " + inQuotes(slotEntry.name));
                            if (auto deform = meshes_.readDeformOf(attachment, attachmentEntry.name, timeline.value, tAt,
                                                                   out_.unsupported, out_.moved)) {
                                // Deform keys do not pass through readKeys, so the keys before
                                // time 0 have to be handled here.
                                startAtZero(*deform);
                                animation.timelines.push_back(std::move(*deform));
                            }
                            continue;
                        }
                        if (timeline.name != "sequence") {
                            note(std::string(timeline.name) + " timeline", tAt);
                            continue;
                        }
                        // This test must stay ahead of the next one, which refuses: both see a
                        // null attachment, and inSkins_ alone separates an attachment left out
                        // from a wrong name.
                        if (!attachment && inSkins_.count({*skinId, slot->second, std::string(attachmentEntry.name)})) {
                            note("sequence timeline of an attachment not imported", tAt);
                            continue;
                        }
                        if (!attachment)
                            refuse(attachmentAt, "the skin has no attachment " + inQuotes(attachmentEntry.name) +
                                                     " in the slot " + inQuotes(slotEntry.name));
                        SpineTimeline read = readSequenceKeys(timeline.value, tAt, slot->second);
                        if (!attachment->sequence) {
                            // The runtime's sequence timeline changes nothing of a single picture.
                            if (!read.keys.empty())
                                out_.moved.push_back({"sequence timeline of an attachment without a sequence, "
                                                      "which it leaves unchanged, left out",
                                                      tAt});
                            continue;
                        }
                        // Empty timelines are dropped, so each list in bySlot has at least one
                        // entry with keys and front() below is valid.
                        if (!read.keys.empty()) bySlot[slot->second].emplace_back(attachment, std::move(read));
                    }
                }
            }
        }
        // The project keys a slot's sequence once for every sequence it
        // shows: a slot's timelines become its track when they key each
        // sequence of the slot alike (or the slot has only the one).
        for (auto& [slot, timelines] : bySlot) {
            // Counts the sequences of the slot across all skins, including those without a
            // timeline in this animation.
            std::size_t sequences = 0;
            for (const Attachment& a : attachments_)
                if (a.slotId == slot && a.sequence) ++sequences;
            // Compares times and values exactly. Because that equality is transitive, holding each
            // timeline against the first is enough to show that all are alike.
            const auto same = [](const SpineTimeline& a, const SpineTimeline& b) {
                if (a.keys.size() != b.keys.size()) return false;
                for (std::size_t i = 0; i < a.keys.size(); ++i)
                    if (a.keys[i].time != b.keys[i].time || a.keys[i].values != b.keys[i].values) return false;
                return true;
            };
            const bool alike = std::all_of(timelines.begin(), timelines.end(),
                                           [&](const auto& t) { return same(t.second, timelines.front().second); });
            // With three sequences in the slot and two identical timelines the sizes differ, and
            // nothing is taken over: a slot track would set the third sequence moving too. All
            // timelines are then listed instead.
            if (sequences == 1 || (alike && timelines.size() == sequences)) {
                animation.timelines.push_back(std::move(timelines.front().second));
                continue;
            }
            for (const auto& [attachment, timeline] : timelines)
                note("sequence timeline keying one of several sequences of its slot apart", timeline.at);
        }
    }

    // A sequence timeline's keys: the mode, the first picture and the
    // seconds each picture shows (the key before's unless given).
    SpineTimeline readSequenceKeys(const Value& list, const std::string& at, SlotId slot) {
        expect(list, JsonKind::Array, at);
        SpineTimeline timeline{TrackKind::SlotSequence, slot, {}, at};
        // A key without a delay takes the one before it. Delays of 0.1, none and 0.2 give 0.1, 0.1
        // and 0.2; with none on the first key it starts from 0.
        double lastDelay = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value k = list.element(i);
            const std::string keyAt = at + "[" + std::to_string(i) + "]";
            expect(k, JsonKind::Object, keyAt);
            SpineKey key;
            key.at = keyAt;
            key.time = number(k, "time", 0, keyAt);
            if (!timeline.keys.empty() && key.time < timeline.keys.back().time)
                refuse(keyAt + ".time", "the keys must run in time order");
            const std::string word = text(k, "mode", keyAt).value_or("hold");
            const auto mode = sequenceModeOf(word);
            if (!mode)
                refuse(keyAt + ".mode", inQuotes(word) + " is not a sequence mode (hold, once, loop, pingpong, "
                                                         "onceReverse, loopReverse, pingpongReverse)");
            const int index = wholeNumber(k, "index", 0, keyAt);
            if (index < 0) refuse(keyAt + ".index", "the first picture must be 0 or more");
            const double delay = number(k, "delay", lastDelay, keyAt);
            if (delay < 0) refuse(keyAt + ".delay", "the delay must be 0 or more");
            // Set before a key ahead of the start is dropped below, so a later key still inherits
            // the delay of the dropped one.
            lastDelay = delay;
            // The three places are mode, first picture and delay. The delay is still in seconds
            // here; editorValue turns it into frames.
            key.values[0] = *mode;
            key.values[1] = index;
            key.values[2] = delay;
            for (const auto& m : k.members())
                if (!among(m.name, {"time", "mode", "index", "delay"}))
                    note("sequence key member", keyAt + "." + std::string(m.name));
            if (key.time < 0) {
                note("sequence key before the start", keyAt);
                continue;
            }
            timeline.keys.push_back(std::move(key));
        }
        return timeline;
    }

    std::optional<AttachmentSkinId> skinNamed(const std::string& name) const {
        // 0 is a valid answer, the default skin, so callers have to test the optional and not the
        // number.
        if (name == kDefaultSkinName) return 0;
        for (const AttachmentSkin& skin : skins_)
            if (skin.name == name) return skin.id;
        return std::nullopt;
    }

    void readAnimations(const Value& animations) {
        expect(animations, JsonKind::Object, "animations");
        // In the file's order, as the runtime lists them.
        for (const auto& entry : animations.membersInTextOrder()) {
            const std::string at = "animations." + std::string(entry.name);
            expect(entry.value, JsonKind::Object, at);
            SpineAnimation animation;
            animation.name = std::string(entry.name);
            // The runtime's animation lasts until its last key of any timeline.
            animation.end = lastTime(entry.value);
            // Parts that are not imported are merely listed, yet their keys already count in
            // animation.end, so the animation keeps its length.
            for (const auto& part : entry.value.members()) {
                const std::string partAt = at + "." + std::string(part.name);
                if (part.name == "bones") readBoneTimelines(part.value, partAt, animation);
                else if (part.name == "slots") readSlotTimelines(part.value, partAt, animation);
                else if (part.name == "drawOrder" && onlySetupOrder(part.value)) continue;  // marks the end only
                else if (part.name == "drawOrder") animation.timelines.push_back(readDrawOrder(part.value, partAt));
                else if (part.name == "events") animation.timelines.push_back(readEventTimeline(part.value, partAt));
                else if (part.name == "attachments") readAttachmentTimelines(part.value, partAt, animation);
                else if (part.name == "ik") {
                    // The call appends to the shared list, so the old size marks where its
                    // timelines begin. Those before it are not touched again: bone and slot
                    // timelines have been through startAtZero already.
                    const std::size_t from = animation.timelines.size();
                    readSpineIkTimelines(part.value, partAt, ik_, animation.timelines, out_.unsupported);
                    for (std::size_t t = from; t < animation.timelines.size(); ++t) startAtZero(animation.timelines[t]);
                }
                else note(std::string(part.name) + " timeline", partAt);
            }
            animations_.push_back(std::move(animation));
        }
    }

    // The latest "time" of any key below `value`.
    static double lastTime(const Value& value) {
        // Starting from 0 means that an animation with no keys, or with keys before 0 only, ends
        // at 0 and not earlier.
        double last = 0;
        if (value.kind() == JsonKind::Object) {
            for (const auto& m : value.members()) {
                // The number test matters: a bone or slot that happens to be named "time" holds an
                // object and is walked like any other. Infinite values are passed over.
                if (m.name == "time" && m.value.kind() == JsonKind::Number && std::isfinite(m.value.number()))
                    last = std::max(last, m.value.number());
                else last = std::max(last, lastTime(m.value));
            }
        } else if (value.kind() == JsonKind::Array) {
            for (std::size_t i = 0; i < value.size(); ++i) last = std::max(last, lastTime(value.element(i)));
        }
        return last;
    }

    // A draw-order timeline whose keys all keep the setup order.
    static bool onlySetupOrder(const Value& keys) {
        // A value of the wrong shape answers false, so that it goes on to readDrawOrder, which
        // refuses it with its path.
        if (keys.kind() != JsonKind::Array) return false;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Value k = keys.element(i);
            if (k.kind() != JsonKind::Object) return false;
            const auto offsets = member(k, "offsets");
            if (offsets && !offsets->isNull() && !(offsets->kind() == JsonKind::Array && offsets->size() == 0))
                return false;
        }
        // Also reached for an empty list, which thus adds no track.
        return true;
    }

    // Each key's order as the runtime builds it: the slots named move by
    // their offsets, the others keep their order in the gaps.
    SpineTimeline readDrawOrder(const Value& list, const std::string& at) {
        expect(list, JsonKind::Array, at);
        SpineTimeline timeline{TrackKind::DrawOrder, 0, {}, at};
        // Worked through for four slots 0 to 3 with slot 1 moved by +2: slot 0 goes to unchanged,
        // slot 1 takes place 3, then slots 2 and 3 follow into unchanged. Filling the free places
        // from the back gives 3 at place 2, 2 at place 1 and 0 at place 0, so the order is 0, 2,
        // 3, 1.
        const std::size_t count = slots_.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string keyAt = at + "[" + std::to_string(i) + "]";
            const Value k = list.element(i);
            expect(k, JsonKind::Object, keyAt);
            SpineKey key;
            key.at = keyAt;
            key.time = number(k, "time", 0, keyAt);
            if (!timeline.keys.empty() && key.time < timeline.keys.back().time)
                refuse(keyAt + ".time", "the keys must run in time order");
            // order is indexed by draw place and holds setup positions, with -1 for a place still
            // free.
            std::vector<long> order(count, -1);
            const auto offsets = member(k, "offsets");
            std::vector<long> unchanged;
            std::size_t original = 0;
            if (offsets && !offsets->isNull()) {
                expect(*offsets, JsonKind::Array, keyAt + ".offsets");
                for (std::size_t o = 0; o < offsets->size(); ++o) {
                    const std::string oAt = keyAt + ".offsets[" + std::to_string(o) + "]";
                    const Value entry = offsets->element(o);
                    expect(entry, JsonKind::Object, oAt);
                    const auto slotName = text(entry, "slot", oAt);
                    const auto slot = slotName ? slotIds_.find(*slotName) : slotIds_.end();
                    if (slot == slotIds_.end()) refuse(oAt + ".slot", "no slot named " + inQuotes(slotName.value_or("")));
                    const auto index = static_cast<std::size_t>(slot->second - 1);
                    // original has moved past each slot handled so far, so this catches a slot
                    // named twice as well as names out of order. The loop after it relies on the
                    // test: with a smaller index it would run past the target.
                    if (index < original) refuse(oAt + ".slot", "the offsets must name the slots in their setup order");
                    while (original != index) unchanged.push_back(static_cast<long>(original++));
                    const double shift = number(entry, "offset", 0, oAt);
                    const double to = static_cast<double>(original) + shift;
                    // The range is tested on the double before it is used as an index. A place
                    // already taken by another moved slot is refused too.
                    if (to < 0 || to >= static_cast<double>(count) || order[static_cast<std::size_t>(to)] != -1)
                        refuse(oAt + ".offset", "moves the slot " + inQuotes(*slotName) + " outside the draw order");
                    // Stepping original past the moved slot keeps it out of unchanged, so it
                    // cannot be placed twice.
                    order[static_cast<std::size_t>(to)] = static_cast<long>(original++);
                }
            }
            while (original < count) unchanged.push_back(static_cast<long>(original++));
            // Runs from the back because unchanged is emptied from its end, which keeps the slots
            // that were not moved in their setup order.
            for (std::size_t d = count; d-- > 0;)
                if (order[d] == -1) {
                    if (unchanged.empty()) refuse(keyAt + ".offsets", "the offsets leave a place of the draw order empty");
                    order[d] = unchanged.back();
                    unchanged.pop_back();
                }
            // Turns positions into slot ids, which is what the editor's key holds. They are stored
            // as doubles because the key's list is one of numbers.
            for (const long index : order) key.order.push_back(static_cast<double>(slots_[static_cast<std::size_t>(index)].id));
            timeline.keys.push_back(std::move(key));
        }
        return timeline;
    }

    void readBoneTimelines(const Value& bones, const std::string& at, SpineAnimation& animation) {
        expect(bones, JsonKind::Object, at);
        for (const auto& entry : bones.members()) {
            const std::string boneAt = at + "." + std::string(entry.name);
            const auto bone = boneIds_.find(std::string(entry.name));
            if (bone == boneIds_.end()) refuse(boneAt, "no bone named " + inQuotes(entry.name));
            expect(entry.value, JsonKind::Object, boneAt);
            // In the file's order: where timelines key the same property,
            // the runtime applies them in that order and the last one wins.
            for (const auto& timeline : entry.value.membersInTextOrder()) {
                const std::string tAt = boneAt + "." + std::string(timeline.name);
                struct Kind {
                    TrackKind kind;
                    double fallback;
                    // The axis a single-axis timeline keys, 0 for x and 1 for y, or -1 for a
                    // timeline that holds all values of its kind.
                    int axis;
                };
                static const std::map<std::string_view, Kind> kinds = {
                    {"rotate", {TrackKind::BoneRotate, 0, -1}},
                    {"translate", {TrackKind::BoneTranslate, 0, -1}},
                    {"translatex", {TrackKind::BoneTranslate, 0, 0}},
                    {"translatey", {TrackKind::BoneTranslate, 0, 1}},
                    {"scale", {TrackKind::BoneScale, 1, -1}},
                    {"scalex", {TrackKind::BoneScale, 1, 0}},
                    {"scaley", {TrackKind::BoneScale, 1, 1}},
                    {"shear", {TrackKind::BoneShear, 0, -1}},
                    {"shearx", {TrackKind::BoneShear, 0, 0}},
                    {"sheary", {TrackKind::BoneShear, 0, 1}}};
                const auto kind = kinds.find(timeline.name);
                if (kind == kinds.end()) {
                    note(std::string(timeline.name) + " timeline", tAt);
                    continue;
                }
                const Kind& k = kind->second;
                // A single-axis timeline has one number per key, and it goes to values[0] even for
                // y. withAxesTogether puts it into its proper place later.
                const int components = k.axis >= 0 ? 1 : trackKind(k.kind).components;
                SpineTimeline read = readKeys(timeline.value, tAt, k.kind, bone->second, components, k.fallback);
                // Has to be set before the timeline is stored, as an axis below 0 would make
                // withAxesTogether read a lone y as an x and y pair.
                read.axis = k.axis;
                animation.timelines.push_back(std::move(read));
            }
        }
    }

    void readSlotTimelines(const Value& slots, const std::string& at, SpineAnimation& animation) {
        expect(slots, JsonKind::Object, at);
        for (const auto& entry : slots.members()) {
            const std::string slotAt = at + "." + std::string(entry.name);
            const auto slot = slotIds_.find(std::string(entry.name));
            if (slot == slotIds_.end()) refuse(slotAt, "no slot named " + inQuotes(entry.name));
            expect(entry.value, JsonKind::Object, slotAt);
            for (const auto& timeline : entry.value.members()) {
                const std::string tAt = slotAt + "." + std::string(timeline.name);
                static const std::map<std::string_view, TrackKind> kinds = {
                    {"attachment", TrackKind::SlotAttachment}, {"rgba", TrackKind::SlotColor},
                    {"rgb", TrackKind::SlotRgb},               {"alpha", TrackKind::SlotAlpha},
                    {"rgba2", TrackKind::SlotTwoColor},        {"rgb2", TrackKind::SlotTwoColorRgb}};
                const auto kind = kinds.find(timeline.name);
                if (kind == kinds.end()) {
                    note(std::string(timeline.name) + " timeline", tAt);
                    continue;
                }
                animation.timelines.push_back(readKeys(timeline.value, tAt, kind->second, slot->second,
                                                       trackKind(kind->second).components, 1));
            }
        }
    }

    // Reads the keys of a bone or slot timeline. Depending on the kind, a key holds a name, a
    // colour, one number or an x and y pair; fallback fills numbers that are left out, 1 for scale
    // and 0 for the other bone kinds.
    SpineTimeline readKeys(const Value& list, const std::string& at, TrackKind kind, int target, int components,
                           double fallback) {
        expect(list, JsonKind::Array, at);
        SpineTimeline timeline{kind, target, {}, at};
        const bool named = trackKind(kind).named;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Value k = list.element(i);
            const std::string keyAt = at + "[" + std::to_string(i) + "]";
            expect(k, JsonKind::Object, keyAt);
            SpineKey key;
            key.at = keyAt;
            key.time = number(k, "time", 0, keyAt);
            // sampleTimeline and startAtZero search forward through the keys and count on this
            // order. Two keys may share a time.
            if (!timeline.keys.empty() && key.time < timeline.keys.back().time)
                refuse(keyAt + ".time", "the keys must run in time order");
            if (named) {
                key.name = text(k, "name", keyAt);
            } else if (trackKind(kind).target == TrackTarget::Slot) {
                readColorKey(kind, k, keyAt, key);
            } else if (components == 1) {
                // "value" wins over "angle", and fallback applies when both are missing. The inner
                // call is evaluated first, so an "angle" is checked even where "value" is present.
                key.values[0] = number(k, "value", number(k, "angle", fallback, keyAt), keyAt);
            } else {
                key.values[0] = number(k, "x", fallback, keyAt);
                key.values[1] = number(k, "y", fallback, keyAt);
            }
            if (auto curve = member(k, "curve"); curve && !curve->isNull()) {
                if (curve->kind() == JsonKind::Text) {
                    if (curve->text() != "stepped")
                        refuse(keyAt + ".curve", inQuotes(curve->text()) + " is not a curve (\"stepped\" or numbers)");
                } else {
                    expect(*curve, JsonKind::Array, keyAt + ".curve");
                    // A Bezier takes four numbers per component, so a translate key needs 8.
                    // Checking count and type here is what lets curveOf and sampleTimeline index
                    // the curve without tests of their own.
                    if (curve->size() < static_cast<std::size_t>(4 * components))
                        refuse(keyAt + ".curve", "a Bezier needs " + std::to_string(4 * components) + " numbers");
                    for (std::size_t c = 0; c < curve->size(); ++c)
                        expect(curve->element(c), JsonKind::Number, keyAt + ".curve[" + std::to_string(c) + "]");
                }
                // Kept as the file's value, because the handles are absolute times and values and
                // can be converted only once the next key is known.
                key.curve = curve;
            }
            timeline.keys.push_back(std::move(key));
        }
        // Done after the loop, since the value at 0 needs the first key after it.
        startAtZero(timeline);
        return timeline;
    }

    // Keys before time 0 never show; the runtime reads from 0 the segment
    // that runs across it. They become one key at 0 holding the value there,
    // with the segment's remainder straight (exact for a straight or stepped
    // segment; a Bezier's remainder is listed).
    void startAtZero(SpineTimeline& timeline) {
        auto& keys = timeline.keys;
        std::size_t firstAtZero = 0;
        while (firstAtZero < keys.size() && keys[firstAtZero].time < 0) ++firstAtZero;
        // Timelines that begin at 0 or later are left exactly as they are.
        if (firstAtZero == 0) return;
        // A copy and not a reference, because the key it comes from is erased below. Without a
        // later key it simply holds its value from 0 on.
        SpineKey start = keys[firstAtZero - 1];
        start.time = 0;
        // Three cases follow. A next key after 0 calls for the value in between, a next key
        // exactly at 0 makes the earlier ones needless, and with no next key the last value is
        // held.
        if (firstAtZero < keys.size() && keys[firstAtZero].time > 0) {
            const SpineKey& before = keys[firstAtZero - 1];
            const SpineKey& after = keys[firstAtZero];
            const bool stepped = before.curve && before.curve->kind() == JsonKind::Text;
            if (!stepped) {
                // The share of the segment that lies before 0. With keys at -1 holding 10 and at 3
                // holding 30 it is 1/4, and the new key at 0 holds 15.
                const double f = -before.time / (after.time - before.time);
                // Values past a kind's curved ones hold the key before's.
                const int curved = trackKind(timeline.kind).curvedComponents;
                // A kind that states no curved count has all of its values interpolated; the rest
                // keep what the copied key held.
                const std::size_t moving = curved > 0 ? static_cast<std::size_t>(curved) : start.values.size();
                for (std::size_t c = 0; c < moving; ++c)
                    start.values[c] = before.values[c] + f * (after.values[c] - before.values[c]);
                if (!before.list.empty() || !after.list.empty()) {
                    // Lists of different lengths are compared as if the shorter one ended in
                    // zeros, so the result has the longer length.
                    const std::size_t n = std::max(before.list.size(), after.list.size());
                    start.list.assign(n, 0.0);
                    for (std::size_t j = 0; j < n; ++j) {
                        const double from = j < before.list.size() ? before.list[j] : 0;
                        const double to = j < after.list.size() ? after.list[j] : 0;
                        start.list[j] = from + f * (to - from);
                    }
                }
                if (before.curve) {
                    start.editorCurve.reset();
                    out_.moved.push_back({"curve across time 0 made straight from 0", before.at + ".curve"});
                    // The old handles belong to a segment that began before 0. Kept, they would be
                    // measured against the new key's time and value and give another shape.
                    start.curve.reset();
                }
            }
        } else if (firstAtZero < keys.size()) {
            // The key at 0 is already there, so the ones before it are erased and nothing is
            // inserted.
            return void(keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(firstAtZero)));
        }
        keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(firstAtZero));
        keys.insert(keys.begin(), std::move(start));
    }

    // A colour key's channels in the kind's order: light (r, g, b[, a]) then dark (r, g, b).
    void readColorKey(TrackKind kind, const Value& k, const std::string& at, SpineKey& key) {
        // from is the first place to write, so the same helper fills the light colour and the dark
        // one behind it.
        const auto put = [&](const Rgba& c, std::size_t from, bool alpha) {
            key.values[from] = c.r;
            key.values[from + 1] = c.g;
            key.values[from + 2] = c.b;
            if (alpha) key.values[from + 3] = c.a;
        };
        const auto colour = [&](std::string_view name, bool alpha) {
            const auto t = text(k, name, at);
            // Unlike the numbers of other keys, a colour has no fallback: a key without it ends
            // the import.
            if (!t) refuse(at + "." + std::string(name), "a colour key needs its colour");
            return colorOf(*t, alpha, at + "." + std::string(name));
        };
        switch (kind) {
            case TrackKind::SlotColor: put(colour("color", true), 0, true); break;
            case TrackKind::SlotRgb: put(colour("color", false), 0, false); break;
            case TrackKind::SlotAlpha: key.values[0] = number(k, "value", 1, at); break;
            case TrackKind::SlotTwoColor:
                put(colour("light", true), 0, true);
                // The dark colour starts at place 4 because the light one brings an alpha; in the
                // kind without alpha it starts at 3.
                put(colour("dark", false), 4, false);
                break;
            case TrackKind::SlotTwoColorRgb:
                put(colour("light", false), 0, false);
                put(colour("dark", false), 3, false);
                break;
            // Other slot kinds leave the key's values as they were.
            default: break;
        }
    }

    // The values a key of `kind` holds in the editor's terms, from the
    // runtime's relative ones.
    KeyValue editorValue(TrackKind kind, const SpineKey& key, const Bone& setup) const {
        KeyValue v;
        switch (kind) {
            // The key is relative and counter-clockwise, the setup already in the editor's
            // direction, so the key is subtracted. A setup of -30 with a key of 20 gives -50, the
            // mirror of the runtime's 30 + 20.
            case TrackKind::BoneRotate: v.numbers[0] = setup.rotation - key.values[0]; break;
            case TrackKind::BoneTranslate:
                v.numbers[0] = setup.x + key.values[0];
                // y is subtracted for the same reason as the angle, while x is added as it is.
                v.numbers[1] = setup.y - key.values[1];
                break;
            case TrackKind::BoneScale:
                // Scale keys are factors of the setup scale: a setup of 2 with a key of 1.5 gives
                // 3. No sign changes, since mirroring the axes leaves scales alone.
                v.numbers[0] = setup.scaleX * key.values[0];
                v.numbers[1] = setup.scaleY * key.values[1];
                break;
            case TrackKind::BoneShear:
                v.numbers[0] = setup.shearX - key.values[0];
                v.numbers[1] = setup.shearY - key.values[1];
                break;
            case TrackKind::SlotAttachment: v.name = key.name; break;
            case TrackKind::Event: v = makeEventKey(key.event.value_or(EventKey{})).value; break;
            case TrackKind::SlotSequence:
                // The mode and picture pass unchanged, but a delay of 0.1 seconds becomes 3 frames
                // at 30 fps. out_.fps must therefore be set before any key is converted.
                v.set(0, key.values[0]);
                v.set(1, key.values[1]);
                // The runtime's delay in seconds, the editor's in frames.
                v.set(2, key.values[2] * out_.fps);
                break;
            // The order has as many entries as there are slots, so it goes into the shared extra
            // part of the value.
            case TrackKind::DrawOrder: v.more = std::make_shared<const KeyMore>(KeyMore{key.order, {}}); break;
            case TrackKind::MeshDeform: v.setList(key.list); break;
            default:
                // Colours are absolute in both.
                for (int c = 0; c < trackKind(kind).components; ++c) v.set(c, key.values[static_cast<std::size_t>(c)]);
                break;
        }
        return v;
    }

    // The runtime's Bezier of one component, through its two keys' times
    // and values, as the editor's curve of the same shape: both sample it
    // at the same points of the segment.
    KeyCurve curveOf(const SpineKey& key, const SpineKey& next, int component) {
        // Expects a curve of numbers, with four for the component asked for. Callers deal with a
        // missing curve and with "stepped" before they come here.
        const Value curve = *key.curve;
        const auto c = static_cast<std::size_t>(4 * component);
        const double cx1 = curve.element(c).number(), cy1 = curve.element(c + 1).number();
        const double cx2 = curve.element(c + 2).number(), cy2 = curve.element(c + 3).number();
        const double t1 = key.time, dt = next.time - key.time;
        const double v1 = key.values[static_cast<std::size_t>(component)];
        const double dv = next.values[static_cast<std::size_t>(component)] - v1;
        // Two keys at the same time leave no segment to shape, and dividing by dt would fail.
        if (dt <= 0) return KeyCurve::linear();
        // Handles are turned into shares of the segment: between keys at 1 and 3 seconds, a handle
        // at 1.5 becomes 0.25.
        double x1 = (cx1 - t1) / dt, x2 = (cx2 - t1) / dt;
        if (x1 < 0 || x1 > 1 || x2 < 0 || x2 > 1) {
            out_.moved.push_back({"curve handle outside its segment, kept within it", key.at + ".curve"});
            x1 = std::clamp(x1, 0.0, 1.0);
            x2 = std::clamp(x2, 0.0, 1.0);
        }
        // With equal end values a handle's height cannot be given as a share of the change. The
        // segment becomes straight, and a note is left only if the handles would have raised or
        // lowered it in between.
        if (dv == 0) {
            if (cy1 != v1 || cy2 != v1)
                out_.moved.push_back({"curve between equal values, held flat", key.at + ".curve"});
            return KeyCurve::linear();
        }
        // The values are not clamped as the times are, so overshoot survives: from 10 to 30 a
        // handle at 40 becomes 1.5.
        return KeyCurve::bezier(x1, (cy1 - v1) / dv, x2, (cy2 - v1) / dv);
    }

    // The runtime's value of a Bezier segment at `time`: sampled at its ten
    // forward-differenced points and read straight between them.
    static double runtimeBezier(double t1, double v1, double cx1, double cy1, double cx2, double cy2, double t2,
                                double v2, double time) {
        // The factors are those of a cubic stepped by a tenth: 0.3 is 3 times 0.1, 0.03 is 3 times
        // 0.1 squared, and 0.006 is 6 times 0.1 cubed. dx, ddx and dddx are the first, second and
        // third differences, so the loop needs additions only.
        const double tmpx = (t1 - cx1 * 2 + cx2) * 0.03, tmpy = (v1 - cy1 * 2 + cy2) * 0.03;
        const double dddx = ((cx1 - cx2) * 3 - t1 + t2) * 0.006, dddy = ((cy1 - cy2) * 3 - v1 + v2) * 0.006;
        double ddx = tmpx * 2 + dddx, ddy = tmpy * 2 + dddy;
        double dx = (cx1 - t1) * 0.3 + tmpx + dddx * 0.16666667, dy = (cy1 - v1) * 0.3 + tmpy + dddy * 0.16666667;
        double x = t1 + dx, y = v1 + dy;
        // Nine points lie between the two keys. With the keys as ends they give ten straight
        // pieces.
        std::array<double, 9> xs{}, ys{};
        for (std::size_t n = 0; n < xs.size(); ++n) {
            xs[n] = x;
            ys[n] = y;
            dx += ddx;
            dy += ddy;
            ddx += dddx;
            ddy += dddy;
            x += dx;
            y += dy;
        }
        // The piece from the first key to the first point. It has no earlier entry in xs, so it is
        // handled apart from the loop.
        if (xs[0] > time) return v1 + (time - t1) / (xs[0] - t1) * (ys[0] - v1);
        for (std::size_t n = 1; n < xs.size(); ++n)
            if (xs[n] >= time) return ys[n - 1] + (time - xs[n - 1]) / (xs[n] - xs[n - 1]) * (ys[n] - ys[n - 1]);
        // Past the ninth point the last piece runs to the next key itself, so the curve ends
        // exactly on that key's value.
        return ys[8] + (time - xs[8]) / (t2 - xs[8]) * (v2 - ys[8]);
    }

    // Component `c` of a bone timeline at `time` as the runtime applies it,
    // relative to the setup pose: `fallback` (the setup) before its first key.
    static double sampleTimeline(const SpineTimeline& timeline, int c, double time, double fallback) {
        const auto& keys = timeline.keys;
        // The empty test comes first, as front() on an empty list is undefined.
        if (keys.empty() || time < keys.front().time) return fallback;
        std::size_t i = 0;
        while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
        const SpineKey& k = keys[i];
        const auto at = static_cast<std::size_t>(c);
        // The last key is held for good. A missing curve means a straight segment; since the
        // search takes the last key at or before the time, the next key lies strictly later and
        // the division is sound.
        if (i + 1 == keys.size() || !k.curve) {
            if (i + 1 == keys.size()) return k.values[at];
            const SpineKey& n = keys[i + 1];
            return k.values[at] + (time - k.time) / (n.time - k.time) * (n.values[at] - k.values[at]);
        }
        if (k.curve->kind() == JsonKind::Text) return k.values[at];
        const SpineKey& n = keys[i + 1];
        const Value curve = *k.curve;
        // The component picks both the place in values and the group of four in the curve. For a
        // single-axis timeline the caller passes 0, for y as well.
        const std::size_t b = 4 * at;
        return runtimeBezier(k.time, k.values[at], curve.element(b).number(), curve.element(b + 1).number(),
                             curve.element(b + 2).number(), curve.element(b + 3).number(), n.time, n.values[at], time);
    }

    // The bone timelines that key one axis of translate, scale or shear
    // (alone, together, or beside the two-axis timeline) as one two-axis
    // timeline per bone and property that samples to the runtime's values:
    // each axis from the last timeline the runtime applies to it (the
    // setup's where none does). A Bezier segment of one axis cut by a key of
    // the other is keyed on every frame it spans.
    std::vector<SpineTimeline> withAxesTogether(std::vector<SpineTimeline> timelines, int fps) {
        std::vector<SpineTimeline> out;
        std::map<std::pair<TrackKind, int>, std::vector<std::size_t>> groups;
        for (std::size_t i = 0; i < timelines.size(); ++i) {
            const SpineTimeline& t = timelines[i];
            // Rotation has one value and nothing to merge. Timelines without keys are not grouped
            // either, so front() and back() on a source's keys are valid below.
            if (!t.keys.empty() && trackKind(t.kind).target == TrackTarget::Bone && t.kind != TrackKind::BoneRotate)
                groups[{t.kind, t.target}].push_back(i);
        }
        std::vector<bool> taken(timelines.size(), false);
        for (const auto& [id, members] : groups) {
            // A lone two-axis timeline needs no merging and keeps its own curves. A lone
            // single-axis one does go on, to have its other axis filled in.
            if (members.size() == 1 && timelines[members[0]].axis < 0) continue;
            for (const std::size_t m : members) taken[m] = true;
            // The runtime applies them in the file's order: the last to key an axis gives it.
            std::array<const SpineTimeline*, 2> source{nullptr, nullptr};
            std::array<int, 2> sourceComponent{0, 0};
            // Later members overwrite earlier ones. With translate followed by translatex, x comes
            // from place 0 of the second and y from place 1 of the first.
            for (const std::size_t m : members)
                for (int c = 0; c < 2; ++c)
                    if (timelines[m].axis < 0 || timelines[m].axis == c) {
                        source[static_cast<std::size_t>(c)] = &timelines[m];
                        // A two-axis timeline keeps an axis at its own place, a single-axis one
                        // keeps it at place 0.
                        sourceComponent[static_cast<std::size_t>(c)] = timelines[m].axis < 0 ? c : 0;
                    }
            for (const std::size_t m : members)
                if (&timelines[m] != source[0] && &timelines[m] != source[1])
                    out_.moved.push_back({"left out: a timeline after it keys the same axes, as the runtime plays it",
                                          timelines[m].at});
            // Each member keys at least one axis, so the two cannot both be null here. One
            // timeline supplying both axes is copied with its curves untouched.
            if (source[0] == source[1]) {
                out.push_back(*source[0]);
                continue;
            }
            // What an axis without a source shows, and what a source shows before its first key:
            // the relative value that leaves the setup pose unchanged.
            const double fallback = id.first == TrackKind::BoneScale ? 1 : 0;
            std::vector<double> times;
            for (const SpineTimeline* s : source)
                if (s)
                    for (const SpineKey& k : s->keys) times.push_back(k.time);
            // The merged timeline needs a key wherever either axis has one. Between two
            // neighbouring times neither source has a key, so each axis runs in one way there.
            std::sort(times.begin(), times.end());
            times.erase(std::unique(times.begin(), times.end()), times.end());

            // How one axis runs from times[j] to the next union time.
            enum class Run { Linear, Stepped, Whole, Cut };
            const auto runOf = [&](int c, double ta, double tb, std::size_t* segment) {
                const SpineTimeline* s = source[static_cast<std::size_t>(c)];
                // An axis that no timeline keys stays at the setup value, which a straight line
                // between equal values gives.
                if (!s) return Run::Linear;
                const auto& keys = s->keys;
                if (ta < keys.front().time) return Run::Stepped;  // the setup until the first key
                if (ta >= keys.back().time) return Run::Linear;    // held
                std::size_t i = 0;
                while (i + 1 < keys.size() && keys[i + 1].time <= ta) ++i;
                *segment = i;
                if (!keys[i].curve) return Run::Linear;
                if (keys[i].curve->kind() == JsonKind::Text) return Run::Stepped;
                // A Bezier can be carried over as it is only if the piece covers its whole
                // segment. If a key of the other axis falls inside, the piece is part of a curve
                // and has to be sampled.
                return keys[i].time == ta && keys[i + 1].time == tb ? Run::Whole : Run::Cut;
            };
            // Segments keyed on every frame between: where an axis's Bezier
            // is cut, or one axis steps and the other does not (a key steps
            // all its values).
            std::vector<std::pair<double, double>> everyFrame;
            std::vector<double> frameTimes;
            std::set<std::string> said;
            for (std::size_t j = 0; j + 1 < times.size(); ++j) {
                std::array<std::size_t, 2> segment{0, 0};
                const std::array<Run, 2> runs{runOf(0, times[j], times[j + 1], &segment[0]),
                                              runOf(1, times[j], times[j + 1], &segment[1])};
                const bool cut = runs[0] == Run::Cut || runs[1] == Run::Cut;
                // Stepping an axis that keeps its value changes nothing.
                const auto moves = [&](std::size_t c) {
                    const SpineTimeline* s = source[c];
                    return s && sampleTimeline(*s, sourceComponent[c], times[j], fallback) !=
                                    sampleTimeline(*s, sourceComponent[c], times[j + 1], fallback);
                };
                // This is needed because both axes of a bone key step together. If one should step
                // while the other moves, no single key can say so, and the piece is keyed on its
                // frames instead.
                const bool halfStepped = (runs[0] == Run::Stepped && runs[1] != Run::Stepped && moves(1)) ||
                                         (runs[1] == Run::Stepped && runs[0] != Run::Stepped && moves(0));
                // Pieces that pass here keep just their two end keys.
                if (!cut && !halfStepped) continue;
                everyFrame.emplace_back(times[j], times[j + 1]);
                for (std::size_t c = 0; c < 2; ++c) {
                    if (runs[c] != Run::Cut && !(halfStepped && runs[c] == Run::Stepped)) continue;
                    // An axis without a source runs straight and was skipped above, so the pointer
                    // is set.
                    const SpineTimeline& s = *source[c];
                    const bool beforeFirst = times[j] < s.keys.front().time;
                    const std::string where = beforeFirst ? s.at : s.keys[segment[c]].at + ".curve";
                    const std::string why = runs[c] == Run::Cut
                                                ? "Bezier segment cut by a key of the other axis, keyed on every frame"
                                                : beforeFirst ? "setup held before the first key while the other axis "
                                                                "moves, keyed on every frame"
                                                              : "stepped segment beside the other axis moving, keyed "
                                                                "on every frame";
                    // A segment cut by several keys comes by once per piece; the set makes it one
                    // note.
                    if (said.insert(why + where).second) out_.moved.push_back({why, where});
                }
                // Takes the frames strictly inside the piece: from 0 to 0.2 seconds at 30 fps
                // these are 1 to 5. The tolerance keeps out a frame that falls on either end,
                // which has a key already.
                for (long f = static_cast<long>(std::floor(times[j] * fps)) + 1;
                     static_cast<double>(f) / fps < times[j + 1] - kSpineFrameTolerance; ++f)
                    if (static_cast<double>(f) / fps > times[j] + kSpineFrameTolerance)
                        frameTimes.push_back(static_cast<double>(f) / fps);
            }
            const auto cutAt = [&](double ta) {
                // The span includes its start but not its end, because a key's curve describes
                // what follows it. The key at the end belongs to the next piece.
                return std::any_of(everyFrame.begin(), everyFrame.end(),
                                   [&](const auto& span) { return ta >= span.first && ta < span.second; });
            };
            std::vector<double> all = times;
            all.insert(all.end(), frameTimes.begin(), frameTimes.end());
            std::sort(all.begin(), all.end());
            // Takes its path from the first member; keys that match one of a source's keys get the
            // finer path below.
            SpineTimeline merged{id.first, id.second, {}, timelines[members.front()].at};
            for (std::size_t j = 0; j < all.size(); ++j) {
                SpineKey key;
                key.time = all[j];
                key.at = merged.at;
                for (int c = 0; c < 2; ++c) {
                    const SpineTimeline* s = source[static_cast<std::size_t>(c)];
                    key.values[static_cast<std::size_t>(c)] =
                        s ? sampleTimeline(*s, sourceComponent[static_cast<std::size_t>(c)], all[j], fallback) : fallback;
                    // Gives the merged key the place of a source key at the same time, so later
                    // notes about frames point to something in the file. Keys added on frames in
                    // between keep the timeline's path.
                    if (s)
                        for (const SpineKey& k : s->keys)
                            if (k.time == all[j]) key.at = k.at;
                }
                if (j + 1 < all.size()) {
                    // Inside a sampled span both axes run straight from frame to frame, so runOf
                    // is not asked.
                    const bool framed = cutAt(all[j]);
                    std::array<std::size_t, 2> segments{0, 0};
                    std::array<Run, 2> runs{Run::Linear, Run::Linear};
                    if (!framed)
                        for (std::size_t c = 0; c < 2; ++c) runs[c] = runOf(static_cast<int>(c), all[j], all[j + 1], &segments[c]);
                    // One axis steps while the other keeps its value: the key steps both.
                    if (runs[0] == Run::Stepped || runs[1] == Run::Stepped) runs = {Run::Stepped, Run::Stepped};
                    for (int c = 0; c < 2; ++c) {
                        const std::size_t segment = segments[static_cast<std::size_t>(c)];
                        const Run run = runs[static_cast<std::size_t>(c)];
                        const SpineTimeline* s = source[static_cast<std::size_t>(c)];
                        switch (run) {
                            case Run::Linear:
                            // A cut does not get this far, because its piece lies in everyFrame
                            // and runs straight.
                            case Run::Cut: key.curves.push_back(KeyCurve::linear()); break;
                            case Run::Stepped: key.curves.push_back(KeyCurve::stepped()); break;
                            case Run::Whole:
                                // The curve is built from the source's own keys, whose times are
                                // those of this piece, and not from the merged keys, which hold no
                                // handles.
                                key.curves.push_back(curveOf(s->keys[segment], s->keys[segment + 1],
                                                             sourceComponent[static_cast<std::size_t>(c)]));
                                break;
                        }
                    }
                }
                // The last key gets no curves, as nothing follows it.
                merged.keys.push_back(std::move(key));
            }
            out.push_back(std::move(merged));
        }
        // The source pointers refer into timelines, so its elements are moved out after the last
        // group is merged. Merged timelines therefore stand ahead of the untouched ones.
        for (std::size_t i = 0; i < timelines.size(); ++i)
            if (!taken[i]) out.push_back(std::move(timelines[i]));
        return out;
    }

    // Picks one frame rate for the project, then turns each animation's timelines into tracks of
    // keys on whole frames. The project has a single rate, so the times of all animations are
    // judged together.
    void buildAnimations() {
        std::vector<double> times;
        for (const SpineAnimation& a : animations_)
            for (const SpineTimeline& t : a.timelines)
                for (const SpineKey& k : t.keys) times.push_back(k.time);
        // The ends count too, so that an animation's length falls on a frame where some rate
        // allows it.
        for (const SpineAnimation& a : animations_) times.push_back(a.end);
        int fps = 30;
        bool fits = true;
        // A rate chosen by the caller wins even if keys fall between its frames. Without one the
        // first fitting rate is taken, and 30 if none fits; frameOf then notes the keys it has to
        // move.
        if (choices_.fps) {
            fps = *choices_.fps;
        } else if (auto rate = spineFrameRate(times)) {
            fps = *rate;
        } else {
            fits = false;
        }
        (void)fits;
        // Set ahead of the loop because editorValue reads it to turn delays into frames.
        out_.fps = fps;
        // The pointers lead into bones_, which is complete and no longer changes.
        std::unordered_map<BoneId, const Bone*> boneById;
        for (const Bone& b : bones_) boneById.emplace(b.id, &b);

        for (SpineAnimation& spine : animations_) {
            Animation animation;
            animation.name = spine.name;
            int last = 0;
            // Merging the axes comes before the conversion and needs the rate, since it may add
            // keys on frames.
            spine.timelines = withAxesTogether(std::move(spine.timelines), fps);
            for (const SpineTimeline& timeline : spine.timelines) {
                const TrackKindInfo& info = trackKind(timeline.kind);
                const Bone* setup = info.target == TrackTarget::Bone ? boneById.at(timeline.target) : nullptr;
                TrackKeys keys;
                if (timeline.keys.empty()) continue;
                // Before its first key the runtime shows the setup pose; a
                // track of the editor holds its first key, so a held setup
                // key at frame 0 stands in for that time.
                const int firstFrame = frameOf(timeline.keys.front(), fps);
                // With a first key on frame 12, a stepped setup key at 0 makes frames 0 to 11 show
                // the setup. Kinds marked setupBeforeFirstKey do that by themselves and get no
                // extra key.
                if (!info.setupBeforeFirstKey && firstFrame > 0) {
                    Key held;
                    held.value = info.valueOf(setup, nullptr);
                    held.setCurve(KeyCurve::stepped());
                    keys.emplace(0, held);
                }
                for (std::size_t i = 0; i < timeline.keys.size(); ++i) {
                    const SpineKey& spineKey = timeline.keys[i];
                    const int frame = frameOf(spineKey, fps);
                    Key key;
                    key.value = editorValue(timeline.kind, spineKey, setup ? *setup : Bone{});
                    // The runtime shows nothing for a name the slot's skin lacks.
                    if (timeline.kind == TrackKind::SlotAttachment && key.value.name &&
                        !hasAttachment(timeline.target, *key.value.name)) {
                        out_.moved.push_back({"attachment not among those imported, shown as none", spineKey.at});
                        key.value.name.reset();
                    }
                    // The curve comes from the first source that has one: stepped for events and
                    // sequences, a ready editor curve, the merged axes' curves, then the file's
                    // own. All but the first need a next key, since a curve shapes the way to it.
                    if (timeline.kind == TrackKind::Event || timeline.kind == TrackKind::SlotSequence) {
                        key.setCurve(KeyCurve::stepped());
                    } else if (spineKey.editorCurve && i + 1 < timeline.keys.size()) {
                        key.setCurve(*spineKey.editorCurve);
                    } else if (!spineKey.curves.empty() && i + 1 < timeline.keys.size()) {
                        for (int c = 0; c < info.components; ++c)
                            key.setCurve(c, spineKey.curves[static_cast<std::size_t>(c)]);
                    } else if (spineKey.curve && i + 1 < timeline.keys.size()) {
                        if (spineKey.curve->kind() == JsonKind::Text) {
                            key.setCurve(KeyCurve::stepped());
                        } else {
                            // A kind without a curved count has a curve for each of its
                            // components.
                            const int curved = info.curvedComponents ? info.curvedComponents : info.components;
                            for (int c = 0; c < curved; ++c)
                                key.setCurve(c, curveOf(spineKey, timeline.keys[i + 1], c));
                        }
                    }
                    // The runtime fires every event of a time; the track holds one a frame.
                    if (timeline.kind == TrackKind::Event && keys.count(frame)) {
                        note("event on the frame of the event before it", spineKey.at);
                        continue;
                    }
                    if (keys.count(frame) && !(frame == 0 && !info.setupBeforeFirstKey && firstFrame > 0))
                        out_.moved.push_back({"key on the frame of the key before it, the later kept", spineKey.at});
                    keys.insert_or_assign(frame, key);
                    // The duration is later taken as the larger of this frame and the animation's
                    // rounded end, and at least 1.
                    last = std::max(last, frame);
                }
                animation.tracks.set({timeline.kind, timeline.target}, std::move(keys));
            }
            // Runs when all tracks are set, as it looks for the earliest key among them.
            keepTheStart(animation, spine.name);
            // The animation's frames run up to its end, the frame of its last key.
            animation.duration = std::max({1, last, static_cast<int>(std::lround(spine.end * fps))});
            animations.push_back(std::move(animation));
        }
    }

    // A project's animation starts at its earliest key: where only tracks
    // that show the setup before their first key (events, sequences) start
    // later, a key of the first bone's setup angle at frame 0 keeps the
    // keys on their frames and changes no pose.
    void keepTheStart(Animation& animation, const std::string& name) {
        // Finds the first frame of any track; the keys of a track are ordered, so its begin is its
        // earliest. An animation without keys, or one that starts at 0, is left alone.
        std::optional<int> earliest;
        for (const auto& [id, keys] : animation.tracks.entries())
            if (!keys->empty()) earliest = std::min(earliest.value_or(keys->begin()->first), keys->begin()->first);
        if (!earliest || *earliest <= 0) return;
        for (const Bone& bone : bones_) {
            const TrackId rotate{TrackKind::BoneRotate, bone.id};
            // A bone that already has a rotate track is passed over, because setting the track
            // would replace its keys. If all bones have one, nothing is added.
            if (animation.tracks.find(rotate)) continue;
            Key setup;
            setup.value = trackKind(TrackKind::BoneRotate).valueOf(&bone, nullptr);
            setup.setCurve(KeyCurve::stepped());
            animation.tracks.set(rotate, TrackKeys{{0, setup}});
            out_.moved.push_back({"the setup angle of " + inQuotes(bone.name) +
                                      " keyed at the start, where the animation's first key is later",
                                  "animations." + name});
            return;
        }
    }

    int frameOf(const SpineKey& key, int fps) {
        // A key at 0.51 seconds lies at 15.3 at 30 fps and goes to frame 15. Dividing the 0.3 by
        // the rate gives 0.01 seconds, so the tolerance is measured in time and means the same at
        // all rates.
        const double exact = key.time * fps;
        const double frame = std::round(exact);
        if (std::abs(frame - exact) / fps > kSpineFrameTolerance)
            out_.moved.push_back({"key between frames, placed on frame " + std::to_string(static_cast<long>(frame)) +
                                      " at " + std::to_string(fps) + " fps",
                                  key.at});
        // Tested before the cast, which would be undefined for a number beyond the range of int.
        if (frame > 1e8) refuse(key.at + ".time", "the key lies too far from the start");
        return static_cast<int>(frame);
    }

    bool hasAttachment(SlotId slot, const std::string& name) const {
        // A match in any skin counts, because a slot names its attachment without naming a skin.
        return std::any_of(attachments_.begin(), attachments_.end(),
                           [&](const Attachment& a) { return a.slotId == slot && a.name == name; });
    }

    // Checks the slots' setup names and moves the results into the document. It belongs at the
    // end: the names can be judged only after the skins are read and linked.
    void finishDocument() {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            Slot& slot = slots_[i];
            if (slot.attachmentName && !hasAttachment(slot.id, *slot.attachmentName)) {
                out_.moved.push_back({"setup attachment not among those imported, shown as none",
                                      "slots[" + std::to_string(i) + "].attachment " + inQuotes(*slot.attachmentName)});
                // Done after the note, which quotes the name.
                slot.attachmentName.reset();
            }
        }
        ProjectDocument& d = out_.document;
        d.version = kProjectVersionTracks;
        // Each bone's own values also become its setup pose entry, so the two agree in a fresh
        // import.
        std::map<BoneId, BonePose> setup;
        for (const Bone& b : bones_) setup.emplace(b.id, b.pose());
        d.bones = bones_;
        d.setupPose = std::move(setup);
        d.slots = slots_;
        d.attachments = attachments_;
        // Optional parts are set only if they hold something, so the document distinguishes none
        // from an empty list.
        if (!ik_.constraints.empty()) d.ik = ik_.constraints;
        if (!skins_.empty()) d.attachmentSkins = skins_;
        if (!events_.empty()) d.events = events_;
        // A file without animations still gives the project one, empty and one frame long.
        if (animations.empty()) {
            Animation empty;
            empty.duration = 1;
            animations.push_back(std::move(empty));
        }
        d.animations = std::move(animations);
        d.fps = out_.fps;
    }

    // A reference, so the choices must outlive the reader.
    const SpineImportChoices& choices_;
    SpineSkeletonImport out_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Attachment> attachments_;
    // The animations as read, in seconds. buildAnimations empties their timelines while filling
    // the list below.
    std::vector<SpineAnimation> animations_;
    // The converted animations, with keys on frames, ready for the document.
    std::vector<Animation> animations;
    std::unordered_map<std::string, BoneId> boneIds_;
    std::unordered_map<std::string, SlotId> slotIds_;
    // Named skins only, with a skin's id being its position plus one; the default skin has no
    // entry.
    std::vector<AttachmentSkin> skins_;
    std::set<std::string> skinNames_;
    // Every attachment of the skins by skin, slot and placeholder, imported or not.
    std::set<std::tuple<AttachmentSkinId, SlotId, std::string>> inSkins_;
    std::vector<EventDefinition> events_;
    std::unordered_map<std::string, EventId> eventIds_;
    SpineIk ik_;
    // Declared after bones_ and slots_ because members are built in the order of declaration and
    // this one is handed both.
    SpineMeshes meshes_{bones_, slots_};
};

// The nesting limit given to the parser. lastTime calls itself once per level, so the limit also
// bounds how deep that goes.
constexpr std::size_t kMaxNesting = 64;

}  // namespace

std::optional<int> spineFrameRate(const std::vector<double>& times) {
    for (const int rate : kSpineImportRates) {
        const bool all = std::all_of(times.begin(), times.end(), [&](double t) {
            // Dividing by the rate turns the distance from frames back into seconds, the unit of
            // the tolerance, as in frameOf.
            return std::abs(std::round(t * rate) - t * rate) / rate <= kSpineFrameTolerance;
        });
        if (all) return rate;
    }
    return std::nullopt;
}

Result<SpineSkeletonImport> readSpineSkeletonJson(std::string_view text, const SpineImportChoices& choices) {
    std::string copy;
    // The spare room past the text is for the parser, which is told the capacity as well as the
    // text. Reserving it before the append keeps the buffer from being moved afterwards.
    copy.reserve(text.size() + JsonTree::kReadAhead);
    copy.append(text);
    // The tree must live until read returns: timelines hold on to its values as curves until
    // buildAnimations converts them.
    JsonTree tree;
    if (auto error = tree.parse(copy, copy.capacity(), kMaxNesting))
        return Result<SpineSkeletonImport>::failure("skeleton file: " + *error);
    // A Refusal thrown at any depth of the reading becomes a failed result with its message, and
    // what was read until then is dropped. Other exceptions pass through.
    try {
        return Result<SpineSkeletonImport>::success(Reader(choices).read(tree.root()));
    } catch (const Refusal& refusal) {
        return Result<SpineSkeletonImport>::failure(refusal.message);
    }
}

std::string spineImportNotesText(const std::vector<SpineImportNote>& notes) {
    std::string out;
    // One indented line per note, each ending in a line break; an empty list gives an empty text.
    for (const SpineImportNote& n : notes) out += "  " + n.kind + ": " + n.name + "\n";
    return out;
}

}  // namespace rigwell
