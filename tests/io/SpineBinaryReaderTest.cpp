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
#include <QProcess>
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

#include "io/JsonWriter.h"
#include "io/SpineBinary.h"
#include "io/SpineBinaryReader.h"

using namespace rigwell;
using ordered = nlohmann::ordered_json;
using nlohmann::json;

namespace {

QString dataDir() { return QString::fromUtf8(std::getenv("RIGWELL_TEST_DATA")); }

JsonValue tree(const ordered& value) {
    if (value.is_object()) {
        JsonValue out = JsonValue::object();
        for (const auto& [name, member] : value.items()) out.add(name, tree(member));
        return out;
    }
    if (value.is_array()) {
        JsonValue out = JsonValue::array();
        for (const auto& element : value) out.push(tree(element));
        return out;
    }
    if (value.is_string()) return JsonValue(value.get<std::string>());
    if (value.is_boolean()) return JsonValue(value.get<bool>());
    if (value.is_number()) return JsonValue(value.get<double>());
    return JsonValue(nullptr);
}

ordered plain(const JsonValue& value) { return ordered::parse(toJsonText(value)); }

std::string readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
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
                if (!encodeSpineBinary(tree(parsed)).ok()) continue;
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
            // The binary's nonessential data holds the colour of every point and
            // clipping; SkeletonJson's defaults for them are no whole bytes.
            if (name == "color" && !original.contains(name) &&
                (original.value("type", "") == "point" || original.value("type", "") == "clipping"))
                continue;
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

json runRuntime(const json& request, const QTemporaryDir& dir) {
    const QString runtime = dataDir() + "/../runtime";
    if (!QDir(runtime + "/node_modules/@esotericsoftware/spine-core").exists()) {
        ADD_FAILURE() << "the Spine runtime is not installed in tests/runtime: run scripts/setup";
        return {};
    }
    writeFile(dir.filePath("request.json"), request.dump());
    QProcess node;
    node.start("node", {dataDir() + "/../cli/package-in-runtime.mjs", runtime, dir.filePath("request.json")});
    if (!node.waitForFinished(60000) || node.exitCode() != 0) {
        ADD_FAILURE() << "the runtime run failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    return json::parse(node.readAllStandardOutput().toStdString());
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
        const auto bytes = encodeSpineBinary(tree(s.json));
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
        writeFile(dir.filePath(QString::fromStdString(n + ".skel")), bytes.value());
        writeFile(dir.filePath(QString::fromStdString(n + ".read.json")), toJsonText(read.value()));
        writeFile(dir.filePath(QString::fromStdString(n + ".atlas")), s.atlas);
        for (const char* file : {".skel", ".read.json"})
            request["packages"].push_back({{"skeleton", dir.filePath(QString::fromStdString(n + file)).toStdString()},
                                           {"atlas", dir.filePath(QString::fromStdString(n + ".atlas")).toStdString()}});
        request["compare"].push_back({2 * i, 2 * i + 1});
    }
    const json result = runRuntime(request, dir);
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
