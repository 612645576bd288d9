// The binary skeleton reader against our binary writer and the real Spine
// 4.1 runtime. Skeleton JSON written as .skel reads back member for member,
// and writing what was read gives the same bytes; spine-core's SkeletonJson
// builds from the tree read the very skeleton data its SkeletonBinary builds
// from the file. A small skeleton laid out byte by byte in the runtime's own
// conventions, then broken in one place at a time, is refused naming the
// place and the byte.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/RuntimePeer.h"
#include "io/JsonWriter.h"
#include "io/SpineBinary.h"
#include "io/SpineBinaryReader.h"
#include "support/JsonTree.h"

using namespace rigwell;
using ordered = nlohmann::ordered_json;
using nlohmann::json;

namespace {

using rigwell::testing::jsonTree;
using rigwell::testing::writeTextFile;

QString dataDir() { return QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")); }

ordered plain(const JsonValue& value) { return ordered::parse(toJsonText(value)); }

std::string readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

struct Skeleton {
    std::string label;
    ordered json;
    std::string atlas;  // the atlas text the runtime loads it with
};

// An atlas holding every region the skeleton's attachments name (sequence
// frames too), each on one page: the runtime's loader needs them all.
std::string atlasFor(const ordered& skeleton) {
    std::set<std::string> regions;
    const ordered none = ordered::object();
    const ordered& skins = skeleton.contains("skins") ? skeleton["skins"] : none;
    for (const auto& skin : skins) {
        if (!skin.contains("attachments")) continue;
        for (const auto& [slot, entries] : skin["attachments"].items())
                for (const auto& [key, a] : entries.items()) {
                    const std::string type = a.value("type", "region");
                    if (type != "region" && type != "mesh" && type != "linkedmesh") continue;
                    const std::string path = a.value("path", a.value("name", key));
                    if (!a.contains("sequence")) {
                        regions.insert(path);
                        continue;
                    }
                    const auto& s = a["sequence"];
                    for (int i = 0; i < s.value("count", 0); ++i) {
                        std::string number = std::to_string(s.value("start", 1) + i);
                        while (number.size() < s.value("digits", 0u)) number = "0" + number;
                        regions.insert(path + number);
                    }
                }
    }
    std::string atlas = "page.png\nsize: 1024,1024\n";
    for (const std::string& r : regions) atlas += r + "\n  bounds: 0,0,16,16\n";
    return atlas;
}

// The skeletons the import tests write out by hand (every raw string of
// theirs that is a skeleton the binary form holds), and the fixture holding
// every part of the 4.1 form.
std::vector<Skeleton> handWrittenSkeletons() {
    std::vector<Skeleton> out;
    out.push_back({"every-feature-4.1.json", ordered::parse(readFile(dataDir() + "/spine/every-feature-4.1.json")),
                   readFile(dataDir() + "/spine/every-feature-4.1.atlas")});
    const QRegularExpression raw(R"RE(R"\((.*?)\)")RE", QRegularExpression::DotMatchesEverythingOption);
    for (const char* folder : {"cli", "media", "io"}) {
        const QDir dir(dataDir() + "/../" + folder);
        for (const QString& file : dir.entryList({"SpineImport*.cpp"}, QDir::Files, QDir::Name)) {
            const QString source = QString::fromStdString(readFile(dir.filePath(file)));
            int n = 0;
            for (auto it = raw.globalMatch(source); it.hasNext();) {
                const std::string text = it.next().captured(1).toStdString();
                ++n;
                const ordered parsed = ordered::parse(text, nullptr, false);
                if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("bones")) continue;
                // Skeletons the tests refuse on purpose: of another version, or not of the binary form.
                if (parsed.contains("skeleton") && parsed["skeleton"].value("spine", "4.1").rfind("4.1", 0) != 0) continue;
                if (!encodeSpineBinary(jsonTree(parsed)).ok()) continue;
                out.push_back({file.toStdString() + " string " + std::to_string(n), parsed, atlasFor(parsed)});
            }
        }
    }
    return out;
}

bool isColourMember(const std::string& name) { return name == "color" || name == "light" || name == "dark"; }

// A colour as the writer takes it: lower case, alpha ff when left out, and
// none for a dark colour.
std::string colourText(std::string hex, const std::string& member) {
    if (!hex.empty() && hex[0] == '#') hex.erase(0, 1);
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (member == "dark") return hex.substr(0, 6);
    return hex.size() == 6 ? hex + "ff" : hex;
}

// Every member of `read` is in `original` with the same value (numbers to a
// part in a million, as 32-bit floats hold them). Members only in the
// original are those at the value SkeletonJson takes when they are missing:
// the byte comparison stands for them.
void sameMembers(const ordered& original, const ordered& read, const std::string& path, const std::string& member,
                 std::vector<std::string>& out) {
    if (out.size() > 20) return;
    if (read.is_number() && original.is_number()) {
        const double a = original.get<double>(), b = read.get<double>();
        if (!(std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a)))) out.push_back(path + ": " + original.dump() + " read as " + read.dump());
        return;
    }
    if (read.is_string() && original.is_string() && isColourMember(member)) {
        if (colourText(original, member) != colourText(read, member))
            out.push_back(path + ": " + original.dump() + " read as " + read.dump());
        return;
    }
    if (read.is_object() && original.is_object()) {
        for (const auto& [name, value] : read.items()) {
            const std::string at = path.empty() ? name : path + "." + name;
            if (at == "skeleton.hash") continue;  // the binary keeps a hash of the text, not the text
            // The writer gives every transform key the first key's mixShearY,
            // as SkeletonJson 4.1 reads it, so a later key reads back with it.
            if (name == "mixShearY" && !original.contains(name) && path.find(".transform.") != std::string::npos)
                continue;
            // The writer gives a clipping without a colour the Spine editor's
            // ce3a3a, which is not SkeletonJson's default, so it reads back.
            if (name == "color" && !original.contains(name) && original.value("type", "") == "clipping") continue;
            if (!original.contains(name)) {
                out.push_back(at + ": read, but not in the original");
                continue;
            }
            if (at == "skins") {
                // The binary form puts the default skin first: skins are matched by name.
                for (const auto& skin : value) {
                    const auto same = std::find_if(original[name].begin(), original[name].end(),
                                                   [&](const ordered& s) { return s["name"] == skin["name"]; });
                    if (same == original[name].end()) out.push_back(at + ": a skin not in the original");
                    else sameMembers(*same, skin, at + "." + skin["name"].get<std::string>(), "", out);
                }
                continue;
            }
            sameMembers(original[name], value, at, name, out);
        }
        return;
    }
    if (read.is_array() && original.is_array()) {
        if (read.size() != original.size()) {
            out.push_back(path + ": " + std::to_string(original.size()) + " elements read as " + std::to_string(read.size()));
            return;
        }
        for (std::size_t i = 0; i < read.size(); ++i)
            sameMembers(original[i], read[i], path + "[" + std::to_string(i) + "]", member, out);
        return;
    }
    if (read != original) out.push_back(path + ": " + original.dump() + " read as " + read.dump());
}

}  // namespace

TEST(SpineBinaryReader, SkeletonsWrittenAsBinaryReadBackMemberForMemberAndAsTheRuntimeReadsThem) {
    const std::vector<Skeleton> skeletons = handWrittenSkeletons();
    // The fixture and at least the import tests' bones, regions and package skeletons.
    ASSERT_GE(skeletons.size(), 4u);
    QTemporaryDir dir;
    json request = {{"packages", json::array()}, {"compare", json::array()}};
    for (std::size_t i = 0; i < skeletons.size(); ++i) {
        const Skeleton& s = skeletons[i];
        SCOPED_TRACE(s.label);
        const auto bytes = encodeSpineBinary(jsonTree(s.json));
        ASSERT_TRUE(bytes.ok()) << bytes.error();
        const auto read = readSpineBinary(bytes.value(), "skeleton.skel");
        ASSERT_TRUE(read.ok()) << read.error();

        // Written again, the tree read gives the same bytes (the hash aside:
        // the binary holds the hash of the JSON's hash text).
        const auto again = encodeSpineBinary(read.value());
        ASSERT_TRUE(again.ok()) << again.error();
        ASSERT_GE(bytes.value().size(), 8u);
        EXPECT_EQ(again.value().substr(8), bytes.value().substr(8));
        const ordered readJson = plain(read.value());
        if (s.json.contains("skeleton") && s.json["skeleton"].contains("hash")) {
            EXPECT_FALSE(readJson["skeleton"].value("hash", "").empty());
        }

        std::vector<std::string> differences;
        sameMembers(s.json, readJson, "", "", differences);
        EXPECT_TRUE(differences.empty()) << ordered(differences).dump(1);

        const std::string n = std::to_string(i);
        writeTextFile(dir.filePath(QString::fromStdString(n + ".skel")), bytes.value());
        writeTextFile(dir.filePath(QString::fromStdString(n + ".read.json")), toJsonText(read.value()));
        writeTextFile(dir.filePath(QString::fromStdString(n + ".atlas")), s.atlas);
        for (const char* file : {".skel", ".read.json"})
            request["packages"].push_back({{"skeleton", dir.filePath(QString::fromStdString(n + file)).toStdString()},
                                           {"atlas", dir.filePath(QString::fromStdString(n + ".atlas")).toStdString()}});
        request["compare"].push_back({2 * i, 2 * i + 1});
    }
    const json result = rigwell::testing::runPackagesInRuntime(request, dir);
    ASSERT_FALSE(result.is_null());
    ASSERT_EQ(result["sameData"].size(), skeletons.size());
    for (std::size_t i = 0; i < skeletons.size(); ++i)
        EXPECT_TRUE(result["sameData"][i]["differences"].empty())
            << skeletons[i].label << ": " << result["sameData"][i]["differences"].dump(1);
    // The runtime saw the whole fixture: every animation and all its timelines.
    const json& data = result["packages"][1]["data"];
    EXPECT_EQ(data["animations"].size(), 3u);
    EXPECT_EQ(data["animations"]["walk"]["timelines"].size(), 28u);
    EXPECT_EQ(data["skins"]["knight"]["attachments"].size(), 2u);
    std::printf("%zu skeletons read back from binary\n", skeletons.size());
}

namespace {

// Bytes laid out as SkeletonBinary reads them, with marks at the places the
// malformed cases change.
struct Bytes {
    std::string b;
    std::map<std::string, std::size_t> marks;

    Bytes& mark(const std::string& name) {
        marks[name] = b.size();
        return *this;
    }
    Bytes& byte(int v) {
        b.push_back(static_cast<char>(static_cast<std::uint8_t>(v)));
        return *this;
    }
    Bytes& varint(std::uint32_t v) {
        while (v >= 0x80) {
            byte(static_cast<int>((v & 0x7f) | 0x80));
            v >>= 7;
        }
        return byte(static_cast<int>(v));
    }
    Bytes& int32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) byte(static_cast<int>((v >> shift) & 0xff));
        return *this;
    }
    Bytes& f32(float f) { return int32(std::bit_cast<std::uint32_t>(f)); }
    Bytes& floats(std::initializer_list<float> list) {
        for (float f : list) f32(f);
        return *this;
    }
    Bytes& str(const std::string& s) {
        varint(static_cast<std::uint32_t>(s.size() + 1));
        b += s;
        return *this;
    }
};

// A skeleton with a bone under the root, a slot showing a region of the
// default skin, an event, and an animation keying the bone's rotation along
// a Bezier curve and firing the event.
Bytes smallSkeleton() {
    Bytes s;
    s.int32(0).int32(0);  // no hash
    s.mark("version").str("4.1.17").floats({0, 0, 0, 0}).byte(0);
    s.mark("strings").varint(2).str("head").str("step");
    s.mark("bones").varint(2);
    s.mark("bone root").str("root").floats({0, 0, 0, 1, 1, 0, 0, 0}).varint(0).byte(0);
    s.mark("bone hip").str("hip").mark("hip parent").varint(0).mark("hip rotation").floats({30, 10, 5, 1, 1, 0, 0, 20});
    s.varint(0).byte(0);
    s.mark("slots").varint(1).str("face").mark("face bone").varint(1).int32(0xffffffffu).int32(0xffffffffu);
    s.mark("face attachment").varint(1).varint(0);
    s.varint(0).varint(0).varint(0);  // no IK, transform or path constraints
    s.mark("default skin").varint(1).varint(0).varint(1).varint(1).varint(0);
    s.mark("attachment type").byte(0).varint(0).floats({0, 2, 3, 1, 1, 16, 16}).int32(0xffffffffu).byte(0);
    s.varint(0);  // no other skins
    s.mark("events").varint(1).varint(2).varint(6).f32(0.5f).str("").varint(0);
    s.mark("animations").varint(1).mark("animation walk").str("walk").varint(2);
    s.varint(0);  // no slot timelines
    s.varint(1).varint(1).varint(1).mark("timeline type").byte(0).varint(2).varint(1);
    s.floats({0, 0, 0.5f, 45}).mark("curve").byte(2).floats({0.1f, 10, 0.3f, 40});
    s.varint(0).varint(0).varint(0);  // no IK, transform or path timelines
    s.mark("attachment timelines").varint(0);
    s.mark("draw order").varint(0);
    s.mark("event keys").varint(1).f32(0.25f).mark("event index").varint(0).varint(6).f32(0.5f).byte(0);
    return s;
}

std::size_t reportedByte(const std::string& error) {
    const auto at = error.find(" at byte ");
    if (at == std::string::npos) return std::string::npos;
    return std::stoul(error.substr(at + 9));
}

}  // namespace

// The small skeleton itself is one spine-core reads as the reader does.
TEST(SpineBinaryReader, ASkeletonLaidOutInTheRuntimesOwnConventionsReadsAsSpineCoreReadsIt) {
    const Bytes s = smallSkeleton();
    const auto read = readSpineBinary(s.b, "small.skel");
    ASSERT_TRUE(read.ok()) << read.error();
    const ordered tree = plain(read.value());
    EXPECT_EQ(tree["bones"][1], ordered::parse(R"({"name":"hip","parent":"root","length":20,"x":10,"y":5,"rotation":30})"));
    EXPECT_EQ(tree["animations"]["walk"]["bones"]["hip"]["rotate"],
              ordered::parse(R"([{"curve":[0.1,10,0.3,40]},{"time":0.5,"value":45}])"));
    EXPECT_EQ(tree["animations"]["walk"]["events"], ordered::parse(R"([{"time":0.25,"name":"step"}])"));
    EXPECT_EQ(tree["events"], ordered::parse(R"({"step":{"int":3,"float":0.5}})"));
    QTemporaryDir dir;
    writeTextFile(dir.filePath("small.skel"), s.b);
    writeTextFile(dir.filePath("small.json"), toJsonText(read.value()));
    writeTextFile(dir.filePath("small.atlas"), "page.png\nsize: 64,64\nhead\n  bounds: 0,0,16,16\n");
    const auto package = [&](const char* file) {
        return json{{"skeleton", dir.filePath(file).toStdString()}, {"atlas", dir.filePath("small.atlas").toStdString()}};
    };
    const json result = rigwell::testing::runPackagesInRuntime({{"packages", {package("small.skel"), package("small.json")}}, {"compare", {{0, 1}}}}, dir);
    ASSERT_FALSE(result.is_null());
    EXPECT_TRUE(result["sameData"][0]["differences"].empty()) << result["sameData"][0]["differences"].dump(1);
    EXPECT_EQ(result["packages"][0]["data"]["animations"]["walk"]["timelines"].size(), 2u);
}

TEST(SpineBinaryReader, MalformedBinariesAreRefusedNamingWhatWasBeingReadAndTheByte) {
    const Bytes base = smallSkeleton();
    struct Case {
        const char* label;
        std::string mark;
        std::size_t replaced;  // bytes at the mark replaced by `with`; npos: the file cut at the mark + `cut`
        std::string with;
        std::size_t cut;
        const char* says;
        std::size_t byte = 0;  // where the refusal points, past the mark
    };
    const std::size_t cut = std::string::npos;
    const std::vector<Case> cases = {
        {"cut inside the version", "version", cut, "", 3, "the file ends inside the header"},
        {"cut inside the string table", "strings", cut, "", 4, "the file ends inside the string table"},
        {"cut inside a bone", "bone hip", cut, "", 10, "the file ends inside bone \"hip\""},
        {"cut inside an attachment", "attachment type", cut, "", 9,
         "the file ends inside attachment \"head\" of slot \"face\" in the default skin"},
        {"cut inside an animation", "animation walk", cut, "", 12, "the file ends inside animation \"walk\""},
        {"cut inside the event keys", "event index", cut, "", 3, "the file ends inside animation \"walk\", the event timeline"},
        {"a string index past the table", "face attachment", 1, "\x3a", 0,
         "the string table index 57 is past its 2 names, in slot \"face\""},
        {"a bone index past the bones", "face bone", 1, "\x09", 0, "the bone index 9 is past its 2 bones, in slot \"face\""},
        {"a parent after its child", "hip parent", 1, "\x01", 0, "the parent bone index 1 names no bone before this one"},
        {"a skeleton of Spine 3.8", "version", 7, std::string("\x07") + "3.8.99", 0,
         "the skeleton is for Spine 3.8.99; this reads Spine 4.1 binary skeletons"},
        {"a skeleton of Spine 4.0", "version", 7, std::string("\x07") + "4.0.64", 0, "the 4.0 binary form is laid out otherwise"},
        {"a variable-length number of six bytes", "bones", 1, "\xff\xff\xff\xff\xff\x00", 0,
         "a variable-length number runs past five bytes, in the bones"},
        {"a negative count", "bones", 1, "\xff\xff\xff\xff\x0f", 0, "a negative count (-1) of bones"},
        {"a bone timeline of no kind", "timeline type", 1, "\x0c", 0,
         "no bone timeline is of type 12 (0 rotate, 1 translate"},
        {"a curve of no kind", "curve", 1, "\x05", 0,
         "a curve of a kind the form does not have (0 linear, 1 stepped, 2 Bezier), in animation \"walk\", the rotate "
         "timeline of bone \"hip\""},
        {"an attachment of no type", "attachment type", 1, "\x09", 0, "no attachment is of type 9"},
        {"an event key of no event", "event index", 1, "\x03", 0, "the event index 3 is past its 1 events"},
        {"a number that is not a number", "hip rotation", 4, "\x7f\xc0\x00\x00", 0,
         "a number that is not finite, in bone \"hip\""},
        {"half a surrogate pair in a name", "bone hip", 4, std::string("\x04\xed\xa0\x80", 4), 0,
         "the text holds half of a UTF-16 surrogate pair"},
        {"a draw-order offset off the order", "draw order", 1, std::string("\x01\x3d\xcc\xcc\xcd\x01\x00\x01", 8), 0,
         "the offset 1 moves slot \"face\" off the draw order or onto another slot", 7},
        {"a deform timeline of a region", "attachment timelines", 1, std::string("\x01\x00\x01\x00\x01\x01\x00", 7), 0,
         "a deform timeline for an attachment without vertices", 6},
        {"a timeline of an attachment the skin lacks", "attachment timelines", 1,
         std::string("\x01\x00\x01\x00\x01\x02\x00", 7), 0,
         "skin \"default\" has no attachment \"step\" in slot \"face\"", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(base.marks.count(c.mark)) << c.mark;
        const std::size_t at = base.marks.at(c.mark);
        std::string bytes = base.b;
        if (c.replaced == cut) bytes.resize(at + c.cut);
        else bytes.replace(at, c.replaced, c.with);
        const auto read = readSpineBinary(bytes, "walker.skel");
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().rfind("walker.skel at byte ", 0), 0u) << read.error();
        EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
        const std::size_t reported = reportedByte(read.error());
        if (c.replaced == cut) {
            // Where the read that ran out began: past the mark's start, within the file.
            EXPECT_GE(reported, at) << read.error();
            EXPECT_LE(reported, bytes.size()) << read.error();
        } else {
            EXPECT_EQ(reported, at + c.byte) << read.error();
        }
    }
    // Every shorter file is refused as ending early, at a byte inside it.
    for (std::size_t n = 0; n < base.b.size(); ++n) {
        const auto read = readSpineBinary(std::string_view(base.b).substr(0, n), "walker.skel");
        ASSERT_FALSE(read.ok()) << n;
        EXPECT_NE(read.error().find("the file ends inside"), std::string::npos) << read.error();
        EXPECT_LE(reportedByte(read.error()), n) << read.error();
    }
    EXPECT_TRUE(readSpineBinary(base.b, "walker.skel").ok());
}
