// Spine skeletons and atlases read into project documents: the pictures cut
// from the pages, and the refusals that name what is wrong.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <string>
#include <vector>

#include "io/DataUrl.h"
#include "io/SpineImport.h"
#include "media/SpineImportPackage.h"
#include "model/Sequences.h"
#include "render/ImageDecoder.h"

namespace rigwell {
namespace {

// The ASSERT returns from this helper alone: after a failed open the calling test is marked failed
// but runs on. The file is closed, and so flushed, when `file` goes out of scope, which lets the
// importer read it as soon as this returns.
void writeText(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Writing by size instead of up to a terminator keeps zero bytes inside the text, which the
    // sound test below relies on.
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// Pixels that differ from each other everywhere, with a see-through margin
// of `margin` pixels so stripping has something to take off.
QImage picture(int w, int h, int seed, int margin = 0) {
    // Red steps by 31 per column and green by 17 per row, both modulo 256, so a picture that is
    // shifted, mirrored or turned does not match itself at these sizes. The seed goes into all
    // three channels, and blue holds it unchanged, which tells one picture from another.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With w 14, h 10 and margin 2 the opaque part is x 2 to 11 and y 2 to 7, that is 10 x
            // 6 pixels. The test below cuts out exactly that rectangle, so the margin given here
            // and the numbers in the atlas text must change together.
            const bool inside = x >= margin && y >= margin && x < w - margin && y < h - margin;
            image.setPixel(x, y, inside ? qRgba((x * 31 + seed) % 256, (y * 17 + seed) % 256, seed, 255) : 0);
        }
    return image;
}

// The widths and heights are those of the whole pictures, before any turning or stripping:
// "stripped" is 14 x 10 here while its region on the page is 10 x 6. The four attachments are
// spread over two slots, and three of them are not the setup attachment of their slot, so the
// import has to go through the skin and not just through what the slots show.
constexpr const char* kSkeleton = R"({
 "bones": [{"name": "root"}],
 "slots": [{"name": "a", "bone": "root", "attachment": "plain"}, {"name": "b", "bone": "root"}],
 "skins": [{"name": "default", "attachments": {
   "a": {"plain": {"width": 10, "height": 6}, "turned": {"width": 12, "height": 5}},
   "b": {"stripped": {"width": 14, "height": 10}, "both": {"width": 9, "height": 11}}}}]
})";

// Does the packer's work by hand and expects the import to undo it. Four pictures are drawn onto
// two pages whole, turned, stripped, and both stripped and turned; the atlas text describes where
// they lie; then each imported attachment is compared pixel by pixel with the picture it started
// from.
TEST(SpineImportPackage, RegionsTurnedOrStrippedOnTheirPagesComeBackAsTheWholePictures) {
    QTemporaryDir dir;
    // The last argument is the see-through margin: "stripped" has an opaque middle of 10 x 6 and
    // "both" one of 7 x 9, while "plain" and "turned" are opaque throughout.
    const QImage plain = picture(10, 6, 1), turned = picture(12, 5, 2), stripped = picture(14, 10, 3, 2),
                 both = picture(9, 11, 4, 1);
    // The packed pages as the runtime reads them: a turned region lies a
    // quarter turn counter-clockwise (its top edge along the page's left), a
    // stripped one keeps only its opaque part, offset from the whole image's
    // left and bottom edges.
    QImage page1(32, 32, QImage::Format_ARGB32), page2(16, 16, QImage::Format_ARGB32);
    // The free space is an opaque colour instead of transparent, so a cut that is off by one pixel
    // brings magenta into the picture and is counted as wrong.
    page1.fill(Qt::magenta);
    page2.fill(Qt::magenta);
    {
        QPainter p(&page1);
        // Source mode replaces the page's pixels with the picture's, alpha included, instead of
        // blending the two.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(1, 1, plain);
        // The 12 x 5 picture lies here as 5 x 12, in columns 12 to 16 and rows 1 to 12, clear of
        // "plain", which ends at column 10, and of "stripped", which starts at row 14.
        p.drawImage(12, 1, turned.transformed(QTransform().rotate(-90)));  // covers 5 x 12
        // Only the opaque middle goes onto the page; the margin of 2 survives as the offsets in
        // the atlas, from which the import has to rebuild it.
        p.drawImage(1, 14, stripped.copy(2, 2, 10, 6));
    }
    {
        QPainter p(&page2);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Stripping comes before turning: the 7 x 9 middle is cut from the upright picture and
        // then turned to 9 x 7. The import must go the other way, turning the region upright
        // before it puts the margin back.
        p.drawImage(0, 0, both.copy(1, 1, 7, 9).transformed(QTransform().rotate(-90)));  // covers 9 x 7
    }
    ASSERT_TRUE(page1.save(dir.filePath("one.png")));
    ASSERT_TRUE(page2.save(dir.filePath("two.png")));
    writeText(dir.filePath("rig.json"), kSkeleton);
    // Bounds give a region's upright size even when it is turned: "turned" is 12,5 although it
    // covers 5 x 12 on the page. Offsets are left, bottom, whole width, whole height, so 2,2,14,10
    // puts the 10 x 6 part back into a 14 x 10 picture. An empty line ends the first page, and the
    // next line names the second.
    writeText(dir.filePath("rig.atlas"),
              "one.png\nsize: 32,32\nfilter: Linear,Linear\nplain\n  bounds: 1,1,10,6\nturned\n  bounds: 12,1,12,5\n"
              "  rotate: 90\nstripped\n  bounds: 1,14,10,6\n  offsets: 2,2,14,10\n\n"
              "two.png\nsize: 16,16\nboth\n  bounds: 0,0,7,9\n  offsets: 1,1,9,11\n  rotate: 90\n");
    // Only the skeleton's path is passed. The atlas is found beside it under the same base name,
    // and the pages by the names the atlas gives, so all of them must be in the folder before this
    // call.
    auto imported = importSpineSkeleton(dir.filePath("rig.json").toStdString());
    ASSERT_TRUE(imported) << imported.error();
    EXPECT_EQ(imported.value().pages, 2u);
    const std::vector<std::pair<std::string, QImage>> expected = {
        {"plain", plain}, {"turned", turned}, {"stripped", stripped}, {"both", both}};
    const auto& attachments = *imported.value().document.attachments;
    // Together with the lookup by name below, this count shows that the four pictures came in and
    // nothing else did, without fixing their order.
    ASSERT_EQ(attachments.size(), expected.size());
    for (const auto& [name, image] : expected) {
        const auto it = std::find_if(attachments.begin(), attachments.end(), [&](const Attachment& a) { return a.name == name; });
        ASSERT_NE(it, attachments.end()) << name;
        ASSERT_TRUE(it->imageData) << name;
        // The picture is read back from the data URL stored in the document, so its encoding is
        // tested along with the cutting.
        const ImageLoadResult decoded = decodeImageDataUrl(*it->imageData);
        ASSERT_TRUE(decoded.ok()) << name;
        const QImage got = decoded.image.convertToFormat(QImage::Format_ARGB32);
        // The sizes must agree before the loops, which walk the expected picture and read the
        // imported one at the same places. A result that had lost its margin would stop here, for
        // instance at 10 x 6 instead of 14 x 10.
        ASSERT_EQ(got.size(), image.size()) << name;
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = image.pixel(x, y);
                // Where the expected pixel is fully transparent its alpha alone counts, since a
                // colour nobody can see may differ. Differences are added up so that a bad cut
                // gives one number per picture instead of a failure for each pixel.
                if (qAlpha(a) != qAlpha(b) || (qAlpha(b) != 0 && a != b)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << name;
    }
}

// One skeleton or atlas fault, and the words the refusal must hold.
struct Malformed {
    // Shown in failure messages and also turned into the test's name, so within one table no two
    // labels may become equal once their spaces and punctuation are replaced.
    const char* what;
    // The whole text of skeleton.json, written out as it stands, which is how a case can hold text
    // that is not valid JSON.
    std::string skeleton;
    // The whole text of skeleton.atlas. Cases whose fault lies in the skeleton pass kAtlas, so the
    // atlas gives no other reason to refuse.
    std::string atlas;
    // Each entry must occur somewhere in the error, in any order. Matching is by substring, so
    // "rotate[0].curve" is enough to find the end of a longer path.
    std::vector<std::string> mentions;
};

const std::string kAtlas = "p.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n";
// A skeleton whose one slot "s" holds the attachment "r", with more members after its skins.
std::string withRegion(const std::string& attachment, const std::string& more = "") {
    // Plain text joining: `attachment` must be a complete JSON object, and `more` must begin with
    // a comma because it lands between the closed skins list and the final brace. withRegion("{}")
    // thus gives a skeleton whose attachment "r" has no members of its own and takes its picture
    // from the region "r".
    return R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
               "skins": [{"name": "default", "attachments": {"s": {"r": )" + attachment + "}}}]" + more + "}";
}

// Two tables below feed this one test: Table with faults in simple skeletons and atlases, and Rigs
// with faults in meshes, IK constraints and deform keys.
class SpineImportRefusal : public ::testing::TestWithParam<Malformed> {};

// Writes one case's skeleton and atlas beside a page that exists, and expects the import to fail
// with an error that holds every listed word. Going through the files, not just the JSON reader,
// lets one test cover faults in the skeleton, the atlas and the pages.
TEST_P(SpineImportRefusal, NamesTheMemberOrRegionAndGivesNoDocument) {
    const Malformed& c = GetParam();
    QTemporaryDir dir;
    writeText(dir.filePath("skeleton.json"), c.skeleton);
    writeText(dir.filePath("skeleton.atlas"), c.atlas);
    // Every case gets this page at 16 x 16, so a case about a missing page has to name another
    // file, and one about a wrong size has to claim another size in its atlas. Only the page's
    // presence and size matter here, not its pixels.
    ASSERT_TRUE(QImage(16, 16, QImage::Format_ARGB32).save(dir.filePath("p.png")));
    auto imported = importSpineSkeleton(dir.filePath("skeleton.json").toStdString());
    // Stops the case if the import went through, because there would be no error text for the loop
    // below to search.
    ASSERT_FALSE(imported) << c.what;
    for (const std::string& word : c.mentions)
        EXPECT_NE(imported.error().find(word), std::string::npos) << c.what << ": " << imported.error();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpineImportRefusal,
    ::testing::Values(
        Malformed{"not JSON", "{\"bones\": [", kAtlas, {"skeleton file"}},
        Malformed{"no bones", "{}", kAtlas, {"bones"}},
        Malformed{"bones not a list", R"({"bones": {"name": "root"}})", kAtlas, {"bones", "expected an array"}},
        Malformed{"a bone without a name", R"({"bones": [{"x": 1}]})", kAtlas, {"bones[0].name"}},
        Malformed{"a parent that comes later", R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", kAtlas,
                  {"bones[0].parent", "\"b\""}},
        Malformed{"two bones of one name", R"({"bones": [{"name": "a"}, {"name": "a"}]})", kAtlas, {"bones[1].name"}},
        Malformed{"a number that is text", R"({"bones": [{"name": "a", "rotation": "ten"}]})", kAtlas,
                  {"bones[0].rotation", "expected a number"}},
        Malformed{"an unknown inheritance", R"({"bones": [{"name": "a", "transform": "sideways"}]})", kAtlas,
                  {"bones[0].transform", "sideways"}},
        Malformed{"a slot on no bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "b"}]})", kAtlas,
                  {"slots[0].bone", "\"b\""}},
        Malformed{"a skin for no slot",
                  R"({"bones": [{"name": "a"}], "skins": [{"name": "default", "attachments": {"x": {}}}]})", kAtlas,
                  {"skins[0].attachments.x", "no slot"}},
        Malformed{"a timeline of no bone",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"leg": {"rotate": []}}}}})", kAtlas,
                  {"animations.run.bones.leg"}},
        Malformed{"keys out of order",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})",
                  kAtlas, {"animations.run.bones.a.rotate[1].time"}},
        Malformed{"a curve word",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"curve": "smooth"}, {"time": 1}]}}}}})",
                  kAtlas, {"rotate[0].curve", "smooth"}},
        Malformed{"a Bezier too short",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"translate": [{"curve": [0, 0, 1, 1]}, {"time": 1}]}}}}})",
                  kAtlas, {"translate[0].curve", "8 numbers"}},
        Malformed{"a region the atlas lacks", withRegion(R"({"path": "gone"})"), kAtlas, {"\"gone\"", "s.r"}},
        Malformed{"a region off its page", withRegion("{}"), "p.png\nsize: 16,16\nr\n  bounds: 10,10,8,8\n",
                  {"line 3", "\"r\"", "outside its page"}},
        Malformed{"a region turned oddly", withRegion("{}"), "p.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n  rotate: 45\n",
                  {"line 5", "45 degrees"}},
        Malformed{"a bounds that is not numbers", withRegion("{}"), "p.png\nsize: 16,16\nr\n  bounds: 0,0,four,4\n",
                  {"line 4", "bounds", "four"}},
        Malformed{"offsets larger than the whole", withRegion("{}"),
                  "p.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n  offsets: 2,2,5,5\n", {"\"r\"", "whole image"}},
        Malformed{"a page of another size", withRegion("{}"), "p.png\nsize: 32,32\nr\n  bounds: 0,0,4,4\n",
                  {"page \"p.png\"", "32 x 32"}},
        Malformed{"a page that is missing", withRegion("{}"), "q.png\nsize: 16,16\nr\n  bounds: 0,0,4,4\n",
                  {"page \"q.png\""}},
        Malformed{"a later Spine version", R"({"skeleton": {"spine": "4.2.1"}, "bones": [{"name": "a"}]})", kAtlas,
                  {"skeleton.spine", "4.2.1"}},
        Malformed{"two skins of one name",
                  R"({"bones": [{"name": "a"}], "skins": [{"name": "red"}, {"name": "red"}]})", kAtlas,
                  {"skins[1].name", "\"red\""}},
        Malformed{"an attachment colour that is not one", withRegion(R"({"color": "reddish"})"), kAtlas,
                  {"skins[0].attachments.s.r.color", "reddish"}},
        Malformed{"a bounding box without vertices", withRegion(R"({"type": "boundingbox", "vertexCount": 3})"), kAtlas,
                  {"skins[0].attachments.s.r.vertices"}},
        Malformed{"a bounding box short of numbers",
                  withRegion(R"({"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 1, 1]})"), kAtlas,
                  {"s.r.vertices", "4 numbers for 3 corners"}},
        Malformed{"a bounding box corner that is text",
                  withRegion(R"({"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 1, 1, "2", 0]})"), kAtlas,
                  {"s.r.vertices[4]", "expected a number"}},
        Malformed{"a bounding box without a count", withRegion(R"({"type": "boundingbox", "vertices": [0, 0, 1, 1, 2, 0]})"),
                  kAtlas, {"s.r.vertexCount"}},
        Malformed{"a point placed by text", withRegion(R"({"type": "point", "rotation": "up"})"), kAtlas,
                  {"s.r.rotation", "expected a number"}},
        Malformed{"a sequence of no pictures", withRegion(R"({"sequence": {"count": 0}})"), kAtlas,
                  {"s.r.sequence.count"}},
        Malformed{"a sequence of fewer than no digits", withRegion(R"({"sequence": {"count": 2, "digits": -1}})"), kAtlas,
                  {"s.r.sequence.digits"}},
        Malformed{"a sequence setup picture that is not whole", withRegion(R"({"sequence": {"count": 2, "setup": 0.5}})"),
                  kAtlas, {"s.r.sequence.setup"}},
        Malformed{"a sequence picture the atlas lacks", withRegion(R"({"sequence": {"count": 2, "start": 0}})"),
                  "p.png\nsize: 16,16\nr0\n  bounds: 0,0,4,4\n", {"s.r.sequence", "no region \"r1\""}},
        Malformed{"a sequence key of no mode",
                  withRegion(R"({"sequence": {"count": 1}})",
                             R"(, "animations": {"run": {"attachments": {"default": {"s": {"r": {"sequence": [{"mode": "sideways"}]}}}}}})"),
                  "p.png\nsize: 16,16\nr1\n  bounds: 0,0,4,4\n", {"attachments.default.s.r.sequence[0].mode", "sideways"}},
        Malformed{"a sequence timeline of no attachment",
                  withRegion("{}", R"(, "animations": {"run": {"attachments": {"default": {"s": {"gone": {"sequence": [{}]}}}}}})"),
                  kAtlas, {"animations.run.attachments.default.s.gone", "no attachment \"gone\""}},
        Malformed{"a sequence timeline of no skin",
                  withRegion("{}", R"(, "animations": {"run": {"attachments": {"blue": {"s": {"r": {"sequence": [{}]}}}}}})"),
                  kAtlas, {"animations.run.attachments.blue", "no skin named \"blue\""}},
        Malformed{"an event int that is not whole",
                  R"({"bones": [{"name": "a"}], "events": {"step": {"int": 1.5}}})", kAtlas, {"events.step.int", "whole"}},
        Malformed{"an event that is not an object", R"({"bones": [{"name": "a"}], "events": {"step": 3}})", kAtlas,
                  {"events.step", "expected an object"}},
        Malformed{"an event key of no event",
                  R"({"bones": [{"name": "a"}], "events": {"step": {}}, "animations": {"run": {"events": [{"name": "hop"}]}}})",
                  kAtlas, {"animations.run.events[0].name", "\"hop\""}},
        Malformed{"event keys out of order",
                  R"({"bones": [{"name": "a"}], "events": {"step": {}},
                      "animations": {"run": {"events": [{"time": 1, "name": "step"}, {"time": 0.5, "name": "step"}]}}})",
                  kAtlas, {"animations.run.events[1].time"}},
        Malformed{"an event key string that is a number",
                  R"({"bones": [{"name": "a"}], "events": {"step": {}}, "animations": {"run": {"events": [{"name": "step", "string": 4}]}}})",
                  kAtlas, {"animations.run.events[0].string", "expected text"}},
        Malformed{"a one-axis key that is text",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"scaley": [{"value": "big"}]}}}}})",
                  kAtlas, {"animations.run.bones.a.scaley[0].value", "expected a number"}},
        Malformed{"a one-axis Bezier too short",
                  R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"shearx": [{"curve": [0, 0]}, {"time": 1}]}}}}})",
                  kAtlas, {"shearx[0].curve", "4 numbers"}}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name and needs
        // each to be unique within the table, so "not JSON" becomes "not_JSON". The cast matters
        // because isalnum is undefined for negative char values.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A skeleton of two bones under an IK constraint, with a mesh "m" (`mesh`
// gives members read before, so in place of, its own) and a linked mesh "l" on its slot, and
// `animation` as its one animation.
std::string withRig(const std::string& mesh, const std::string& animation = "{}", const std::string& ik = "") {
    // A valid square to start from: 8 uv numbers for 4 vertices, two triangles and 8 vertex
    // numbers. As there are as many vertex numbers as uv numbers, these are plain x, y pairs; a
    // vertices list of another length is read as weights.
    const std::string base = R"("type": "mesh", "path": "r", "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "hull": 4,
                                "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, 0, 4, 0, 4, 4, 0, 4])";
    // The `mesh` members are put in front of the base, so a repeated name such as "triangles"
    // stands twice and the earlier one counts. `ik` is the content of the list without its
    // brackets, which lets a case pass two constraints parted by a comma, while `animation` must
    // be a complete object. Left empty, the arguments give a rig without a fault, so a refusal
    // comes from what the case put in.
    return R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "a"}],
               "slots": [{"name": "s", "bone": "a"}],
               "ik": [)" + (ik.empty() ? std::string(R"({"name": "k", "bones": ["a", "b"], "target": "root"})") : ik) +
           R"(],
               "skins": [{"name": "default", "attachments": {"s": {
                 "m": {)" + (mesh.empty() ? "" : mesh + ", ") + base + R"(},
                 "l": {"type": "linkedmesh", "parent": "m", "path": "r", "timelines": false},
                 "r": {"width": 4, "height": 4}}}}],
               "animations": {"run": )" + animation + "}}";
}

// A weighted vertex is a bone count followed by bone, x, y and weight for each bone, so one bone
// takes 5 numbers. Ten numbers therefore end after 2 vertices, and vertices[11] is the bone of the
// third. Deform offset 6 with 3 values reaches 9 of the mesh's 8 numbers, and edge value 3 is odd,
// so it is not twice an index. The linked mesh cases replace the 13 characters of its parent
// member, the first place where that text occurs, as the bones' parents are "root" and "a".
INSTANTIATE_TEST_SUITE_P(
    Rigs, SpineImportRefusal,
    ::testing::Values(
        Malformed{"a triangle past the vertices", withRig(R"("triangles": [0, 1, 2, 2, 3, 4])"), kAtlas,
                  {"attachments.s.m.triangles[5]", "past the mesh's 4 vertices"}},
        Malformed{"a triangle index that is not whole", withRig(R"("triangles": [0, 1, 2.5])"), kAtlas,
                  {"attachments.s.m.triangles[2]", "whole number"}},
        Malformed{"uvs of an odd length", withRig(R"("uvs": [0, 0, 1, 0, 1, 1, 0])"), kAtlas,
                  {"attachments.s.m.uvs", "7 numbers"}},
        Malformed{"uvs not matching the weighted vertices",
                  withRig(R"("uvs": [0, 0, 1, 0, 1, 1], "vertices": [1, 1, 0, 0, 1, 1, 1, 4, 0, 1])"), kAtlas,
                  {"attachments.s.m.vertices", "end after 2 of the uvs' 3 vertices"}},
        Malformed{"weights naming a missing bone",
                  withRig(R"("vertices": [1, 0, 0, 0, 1, 1, 1, 4, 0, 1, 1, 7, 4, 4, 1, 1, 2, 0, 4, 1])"), kAtlas,
                  {"attachments.s.m.vertices[11]", "no bone 7", "3 bones"}},
        Malformed{"a vertex following no bone", withRig(R"("vertices": [0, 1, 1, 0, 0, 1])"), kAtlas,
                  {"attachments.s.m.vertices[0]", "how many bones vertex 0"}},
        Malformed{"a hull past the vertices", withRig(R"("hull": 5)"), kAtlas, {"attachments.s.m.hull", "0 to 4"}},
        Malformed{"an edge not on a vertex", withRig(R"("edges": [0, 3])"), kAtlas,
                  {"attachments.s.m.edges[1]", "twice a vertex index"}},
        Malformed{"a mesh of a negative height", withRig(R"("height": -4)"), kAtlas,
                  {"attachments.s.m.height", "a size from 0"}},
        Malformed{"a mesh without triangles", withRig(R"("triangles": null)"), kAtlas,
                  {"attachments.s.m.triangles", "needs its triangles"}},
        Malformed{"a linked mesh of no mesh",
                  std::string(withRig("")).replace(withRig("").find(R"("parent": "m")"), 13, R"("parent": "q")"), kAtlas,
                  {"attachments.s.l.parent", "no mesh \"q\""}},
        Malformed{"a linked mesh of a region",
                  std::string(withRig("")).replace(withRig("").find(R"("parent": "m")"), 13, R"("parent": "r")"), kAtlas,
                  {"attachments.s.l.parent", "\"r\" is not a mesh"}},
        Malformed{"an IK bone that is not there", withRig("", "{}", R"({"name": "k", "bones": ["a", "c"], "target": "root"})"),
                  kAtlas, {"ik[0].bones[1]", "no bone named \"c\""}},
        Malformed{"an IK target that is not there", withRig("", "{}", R"({"name": "k", "bones": ["a"], "target": "c"})"),
                  kAtlas, {"ik[0].target", "\"c\""}},
        Malformed{"an IK bend that is not true or false",
                  withRig("", "{}", R"({"name": "k", "bones": ["a"], "target": "root", "bendPositive": 1})"), kAtlas,
                  {"ik[0].bendPositive", "expected true or false"}},
        Malformed{"two IK constraints of one name",
                  withRig("", "{}", R"({"name": "k", "bones": ["a"], "target": "root"}, {"name": "k", "bones": ["b"], "target": "root"})"),
                  kAtlas, {"ik[1].name", "\"k\""}},
        Malformed{"IK keys of no constraint", withRig("", R"({"ik": {"leg": [{"mix": 0}]}})"), kAtlas,
                  {"animations.run.ik.leg", "no IK constraint named \"leg\""}},
        Malformed{"an IK curve of one value", withRig("", R"({"ik": {"k": [{"curve": [0, 1, 0.5, 0]}, {"time": 1}]}})"),
                  kAtlas, {"animations.run.ik.k[0].curve", "8 numbers"}},
        Malformed{"IK keys out of order", withRig("", R"({"ik": {"k": [{"time": 1}, {"time": 0.5}]}})"), kAtlas,
                  {"animations.run.ik.k[1].time", "time order"}},
        Malformed{"deform offsets past the vertices",
                  withRig("", R"({"attachments": {"default": {"s": {"m": {"deform": [{"offset": 6, "vertices": [1, 2, 3]}]}}}}})"),
                  kAtlas, {"animations.run.attachments.default.s.m.deform[0].vertices", "run past the mesh's 8"}},
        Malformed{"deform keys of a region",
                  withRig("", R"({"attachments": {"default": {"s": {"r": {"deform": [{"time": 0}]}}}}})"), kAtlas,
                  {"animations.run.attachments.default.s.r.deform", "\"r\" is not a mesh"}},
        Malformed{"deform keys of no slot",
                  withRig("", R"({"attachments": {"default": {"t": {"m": {"deform": [{"time": 0}]}}}}})"), kAtlas,
                  {"animations.run.attachments.default.t", "no slot named \"t\""}},
        Malformed{"a deform offset that is not whole",
                  withRig("", R"({"attachments": {"default": {"s": {"m": {"deform": [{"offset": 0.5, "vertices": [1]}]}}}}})"),
                  kAtlas, {"deform[0].offset", "whole number"}},
        Malformed{"a linked mesh of a skin that is not there",
                  std::string(withRig("")).replace(withRig("").find(R"("parent": "m")"), 13,
                                                   R"("parent": "m", "skin": "silver")"),
                  kAtlas, {"attachments.s.l.skin", "no skin named \"silver\""}},
        Malformed{"deform keys of a skin that is not there",
                  withRig("", R"({"attachments": {"gold": {"s": {"m": {"deform": [{"time": 0}]}}}}})"), kAtlas,
                  {"animations.run.attachments.gold", "no skin named \"gold\""}},
        Malformed{"deform keys of an attachment the skin lacks",
                  withRig("", R"({"attachments": {"default": {"s": {"q": {"deform": [{"time": 0}]}}}}})"), kAtlas,
                  {"animations.run.attachments.default.s.q", "no attachment \"q\""}},
        Malformed{"a mesh whose picture the atlas lacks", withRig(R"("path": "gone")"), kAtlas, {"\"gone\"", "s.m"}}),
    [](const ::testing::TestParamInfo<Malformed>& info) {
        // The same naming rule as for the first table. The tables' own names, Table and Rigs, are
        // part of the full test name, so a label has to be unique only within its own table.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Keys' times and the rate they are placed on.
TEST(SpineImportFrames, TheLowestRateThatHoldsEveryKeyIsChosen) {
    // A key fits a rate when its time is close enough to a whole frame. 0.375 s is frame 9 at 24;
    // 0.04 s is 0.96 of a frame at 24 but frame 1 at 25; 0.0333 s is 0.999 of a frame at 30, near
    // enough. 0.0137 s is 1.644 frames even at 120, so no rate is given.
    struct Case {
        std::vector<double> times;
        // Empty when no rate holds all the times. A list without times is held by any rate, so the
        // lowest, 24, is expected for it.
        std::optional<int> rate;
    };
    const std::vector<Case> cases = {
        {{0, 0.5, 1}, 24},
        {{0, 1.0 / 24, 0.375}, 24},
        {{0, 0.04, 0.2}, 25},
        {{0, 0.0333, 0.1667}, 30},  // four decimals, within half a millisecond
        {{0, 1.0 / 60}, 60},
        {{0, 0.0083}, 120},
        {{0, 0.0137}, std::nullopt},
        {{}, 24},
    };
    // Compares the optionals directly, so a missing rate and a wrong one both fail, and the
    // message shows the times of the row concerned.
    for (const Case& c : cases) EXPECT_EQ(spineFrameRate(c.times), c.rate) << ::testing::PrintToString(c.times);
}

// Covers what the reader does when spineFrameRate finds nothing: it falls back to 30 frames a
// second, rounds the odd key and reports it. The second half passes a rate instead of letting one
// be chosen.
TEST(SpineImportFrames, KeysThatFitNoRateAreListedOnTheNearestFrameOfThirty) {
    // This reader takes the JSON text alone, so tests about keys and notes need no atlas, pages or
    // folder. The first key has no time, which means 0.
    auto read = readSpineSkeletonJson(
        R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"value": 1}, {"time": 0.1137, "value": 5}, {"time": 0.5, "value": 9}]}}}}})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value().fps, 30);
    // Only the key at 0.1137 s is listed. Those at 0 and 0.5 s fall exactly on frames 0 and 15, so
    // being in the same timeline as a rounded key does not get them reported.
    ASSERT_EQ(read.value().moved.size(), 1u);
    EXPECT_NE(read.value().moved[0].name.find("rotate[1]"), std::string::npos);
    // Ids count from 1 in the order of the file, so the first bone is 1 here although the paths in
    // messages call it bones[0].
    const TrackKeys* keys = (*read.value().document.animations)[0].tracks.find({TrackKind::BoneRotate, 1});
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 3u);
    // 0.1137 times 30 is 3.411, and the nearest frame is 3. The keys are ordered by frame, so the
    // second entry is the rounded one, between frames 0 and 15.
    EXPECT_EQ(std::next(keys->begin())->first, 3);  // 0.1137 s at 30 fps
    // --fps places the same keys on its own frames.
    auto at60 = readSpineSkeletonJson(
        R"({"bones": [{"name": "a"}], "animations": {"run": {"bones": {"a": {"rotate": [{"time": 0.5, "value": 9}]}}}}})",
        {60});
    ASSERT_TRUE(at60);
    EXPECT_EQ(at60.value().fps, 60);
    // 0.5 s at 60 frames a second is frame 30. Left to itself the reader would have taken a lower
    // rate, since 24 already holds this key.
    EXPECT_TRUE((*at60.value().document.animations)[0].tracks.find({TrackKind::BoneRotate, 1})->count(30));
}

// One skeleton gathers members the project has no place for among others it does hold. The import
// must succeed, list each of the former by kind and path, and stay silent about the latter, since
// a note on something that was imported would mislead the user.
TEST(SpineImportNotes, WhatTheProjectCannotHoldIsListedByKindAndName) {
    auto read = readSpineSkeletonJson(R"({
      "bones": [{"name": "a", "color": "ff0000ff"}],
      "slots": [{"name": "s", "bone": "a", "color": "ff000080", "blend": "additive"}],
      "transform": [{"name": "aim", "bones": ["a"], "target": "a"}],
      "path": [{"name": "rail"}],
      "skins": [{"name": "default", "attachments": {"s": {"clip": {"type": "clipping"}, "path": {"type": "path", "vertexCount": 2},
                                                          "box": {"type": "boundingbox", "vertexCount": 3, "color": "ff0000ff",
                                                                  "vertices": [3, 1, 0, 0, 1, 0.5, 1, 1, 0, 0, 1, 2, 1, 0, 0, 1]},
                                                          "tinted": {"color": "ff000080"}}}},
                {"name": "red", "bones": ["a"], "attachments": {}}],
      "events": {"step": {"audio": "step.wav", "volume": 0.5}, "hop": {}},
      "animations": {"run": {"events": [{"name": "step"}, {"time": 0.5, "name": "hop"}, {"time": 0.5, "name": "step", "volume": 0.5}],
                             "deform": {}, "bones": {"a": {"translatex": []}},
                             "attachments": {"default": {"s": {"path": {"sequence": [{"mode": "loop"}]}}}}}}
    })");
    // Unsupported members are notes and not faults: unlike the refusals above, the read gives a
    // document.
    ASSERT_TRUE(read) << read.error();
    std::string listed;
    // Each note becomes one line, "kind | name". The newline that ends it is what lets the second
    // loop search for a whole name: "animations.run.events\n" does not match the expected note on
    // animations.run.events[0].
    for (const SpineImportNote& n : read.value().unsupported) listed += n.kind + " | " + n.name + "\n";
    // These are substrings, so a name may go on after the part written here. When one is missing,
    // the message prints the full list, because the usual reason is a changed wording or path.
    for (const char* expected : {"bone colour | bones[0] \"a\"", "transform constraint | transform[0] \"aim\"",
                                 "path constraint | path[0] \"rail\"", "clipping attachment | skins[0].attachments.s.clip",
                                 "skin member | skins[1].bones", "deform timeline | animations.run.deform",
                                 "weighted bounding box | skins[0].attachments.s.box",
                                 "boundingbox colour | skins[0].attachments.s.box",
                                 "attachment colour | skins[0].attachments.s.tinted",
                                 // The key plays at the runtime's volume 1, the project's at the event's.
                                 "event key volume or balance apart from its event's | animations.run.events[0]",
                                 // Two events at one time: the runtime fires both, the track holds the first.
                                 "event on the frame of the event before it | animations.run.events[2]",
                                 // Keys of an attachment the project holds no kind for are listed with it.
                                 "path attachment | skins[0].attachments.s.path",
                                 "sequence timeline of an attachment not imported | animations.run.attachments.default.s.path.sequence"})
        EXPECT_NE(listed.find(expected), std::string::npos) << expected << "\nin:\n" << listed;
    // Skins, events, their keys and one-axis timelines are the project's own now.
    for (const char* imported : {"skins[1] \"red\"", "events.step\n", "animations.run.events\n", "translatex"})
        EXPECT_EQ(listed.find(imported), std::string::npos) << imported << "\nin:\n" << listed;
    const ProjectDocument& d = read.value().document;
    ASSERT_TRUE(d.attachmentSkins);
    // The default skin is not among the document's skins, so "red", the second in the file, comes
    // first here.
    EXPECT_EQ(d.attachmentSkins->at(0).name, "red");
    ASSERT_TRUE(d.events);
    EXPECT_EQ(d.events->at(0).name, "step");
    // The event keeps its own volume of 0.5 even though the key at time 0, which names no volume,
    // is listed for differing from it.
    EXPECT_EQ(d.events->at(0).volume, 0.5);
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// The runtime shows no attachment for a name the skin lacks (or one of a
// kind not imported); so does the project, and the change is listed.
TEST(SpineImportNotes, NamesOfAttachmentsNotImportedShowNothing) {
    // Slot "s" starts with "ghost", which its skin lacks, and slot "t" with "m", which the skin
    // has but as a path. Both must end up showing nothing. The timeline goes from a name that
    // exists to one that does not, so both outcomes are seen in one track.
    auto read = readSpineSkeletonJson(R"({
      "bones": [{"name": "a"}],
      "slots": [{"name": "s", "bone": "a", "attachment": "ghost"}, {"name": "t", "bone": "a", "attachment": "m"}],
      "skins": [{"name": "default", "attachments": {"s": {"real": {}}, "t": {"m": {"type": "path"}}}}],
      "animations": {"run": {"slots": {"s": {"attachment": [{"name": "real"}, {"time": 0.5, "name": "ghost"}]}}}}
    })");
    ASSERT_TRUE(read) << read.error();
    const auto& slots = *read.value().document.slots;
    // The names are cleared in the document instead of being kept, so no slot refers to an
    // attachment that does not exist.
    EXPECT_FALSE(slots[0].attachmentName);
    EXPECT_FALSE(slots[1].attachmentName);
    const TrackKeys* keys = (*read.value().document.animations)[0].tracks.find({TrackKind::SlotAttachment, 1});
    ASSERT_TRUE(keys);
    // A name that the skin holds passes through unchanged, which shows that the clearing goes key
    // by key and not for the whole track.
    EXPECT_EQ(keys->at(0).value.name, std::optional<std::string>("real"));
    // The key at 0.5 s, frame 12 at 24 frames a second, stays but without a name. Dropping it
    // would leave "real" showing to the end, where the runtime hides it.
    EXPECT_FALSE(keys->at(12).value.name);
    // These changes are listed under `moved`, with the keys that were rounded to a frame, and not
    // under `unsupported`: the item was imported, but not exactly as written.
    std::string moved;
    for (const SpineImportNote& n : read.value().moved) moved += n.name + "\n";
    EXPECT_NE(moved.find("slots[0].attachment \"ghost\""), std::string::npos) << moved;
    EXPECT_NE(moved.find("slots[1].attachment \"m\""), std::string::npos) << moved;
    EXPECT_NE(moved.find("animations.run.slots.s.attachment[1]"), std::string::npos) << moved;
}

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// An event's sound comes from the skeleton's audio folder as it is; one that
// is not there leaves the event silent and is listed.
TEST(SpineImportPackage, EventSoundsComeFromTheAudioFolderOrAreListed) {
    // Runs one skeleton twice, with and without its sound file. The path is made of three parts:
    // the skeleton's folder, its audio member "sfx" and the event's own "feet/step.ogg". The
    // second event names no sound and must cause no note in either run.
    struct Case {
        const char* what;
        bool fileThere;
    };
    for (const Case& c : {Case{"there", true}, Case{"missing", false}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        writeText(dir.filePath("rig.json"), R"({"skeleton": {"audio": "sfx"}, "bones": [{"name": "root"}],
          "events": {"step": {"audio": "feet/step.ogg", "volume": 0.5, "balance": 1}, "quiet": {}}})");
        // The atlas file has to exist but may be empty, since this skeleton has no attachments
        // that need a region.
        writeText(dir.filePath("rig.atlas"), "");
        // The explicit length carries the text past its zero byte, where a string built from the
        // literal alone would end. Together with the words that are no real audio, this shows that
        // the bytes are copied and not decoded or treated as text.
        const std::string bytes("OggS\0\x02 not really a stream", 25);
        if (c.fileThere) {
            // Opening a file for writing does not create its folders, so they are made first. In
            // the missing case the whole audio folder is absent, not just the file.
            QDir().mkpath(dir.filePath("sfx/feet"));
            writeText(dir.filePath("sfx/feet/step.ogg"), bytes);
        }
        auto imported = importSpineSkeleton(dir.filePath("rig.json").toStdString());
        // A missing sound must not stop the import, so this holds for both cases.
        ASSERT_TRUE(imported) << imported.error();
        const std::vector<EventDefinition>& events = *imported.value().document.events;
        ASSERT_EQ(events.size(), 2u);
        // Volume and balance come from the skeleton's text, so they are kept whether or not the
        // sound was found.
        EXPECT_EQ(events[0].volume, 0.5);
        EXPECT_EQ(events[0].balance, 1);
        EXPECT_FALSE(events[1].audioData);
        std::string listed;
        for (const SpineImportNote& n : imported.value().unsupported) listed += n.kind + ": " + n.name + "\n";
        if (c.fileThere) {
            ASSERT_TRUE(events[0].audioData);
            const auto decoded = decodeDataUrl(*events[0].audioData);
            ASSERT_TRUE(decoded);
            // Compared as whole strings, length included, so a copy cut off at the zero byte
            // fails.
            EXPECT_EQ(decoded->bytes.toStdString(), bytes);
            EXPECT_EQ(decoded->mimeType, "audio/ogg");
            // The name stays as the event wrote it, with its subfolder but without the skeleton's
            // audio folder in front.
            EXPECT_EQ(events[0].audioName, std::optional<std::string>("feet/step.ogg"));
            // Nothing at all may be listed when the sound is found, which also covers the event
            // without one.
            EXPECT_EQ(listed, "");
        } else {
            EXPECT_FALSE(events[0].audioData);
            // The note leads to the member in the skeleton that asked for the sound, so the user
            // knows which event is silent.
            EXPECT_NE(listed.find("event sound not found: events.step.audio"), std::string::npos) << listed;
        }
    }
}

// A sequence's pictures are read by the names the runtime gives them, even
// with more digits than the project numbers them with on export.
TEST(SpineImportPackage, SequencePicturesAreTheRegionsOfTheirNumbers) {
    // Each case gives a sequence as JSON, the region names the import must look up for it, and the
    // digits the document should hold afterwards.
    struct Case {
        const char* sequence;
        std::vector<std::string> regions;
        int digits;
    };
    // A region's name is "r" followed by the picture's number, padded with zeros to `digits`.
    // Counting starts at 1 when no start is given, hence r1 to r3; from 9 with two digits come r09
    // and r10. With 11 digits the regions are still found by their long names, but the document
    // holds 9.
    const std::vector<Case> cases = {
        {R"({"count": 3})", {"r1", "r2", "r3"}, 0},
        {R"({"count": 2, "start": 9, "digits": 2})", {"r09", "r10"}, 2},
        {R"({"count": 2, "start": 0, "digits": 11})", {"r00000000000", "r00000000001"}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        QTemporaryDir dir;
        // The text ends inside the attachment object, so the closing brace is added after the
        // sequence to make it complete for withRegion.
        writeText(dir.filePath("rig.json"), withRegion(std::string(R"({"width": 4, "height": 4, "sequence": )") + c.sequence + "}"));
        std::string atlas = "p.png\nsize: 16,16\n";
        // The regions stand side by side in the top row: number i covers columns 4i to 4i + 3, so
        // three of them take 12 of the page's 16 columns.
        for (std::size_t i = 0; i < c.regions.size(); ++i)
            atlas += c.regions[i] + "\n  bounds: " + std::to_string(4 * i) + ",0,4,4\n";
        writeText(dir.filePath("rig.atlas"), atlas);
        QImage page(16, 16, QImage::Format_ARGB32);
        // Red grows by 16 per column and green by 16 per row, up to 240, so any pixel tells where
        // on the page it was cut from.
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y) page.setPixel(x, y, qRgba(x * 16, y * 16, 0, 255));
        ASSERT_TRUE(page.save(dir.filePath("p.png")));
        auto imported = importSpineSkeleton(dir.filePath("rig.json").toStdString());
        ASSERT_TRUE(imported) << imported.error();
        // The skeleton has one attachment, so the first is the one meant; its pictures are held
        // inside the sequence and not as attachments of their own.
        const Attachment& a = imported.value().document.attachments->front();
        ASSERT_TRUE(a.sequence);
        EXPECT_EQ(a.sequence->digits, c.digits);
        ASSERT_EQ(a.sequence->images.size(), c.regions.size());
        for (std::size_t i = 0; i < c.regions.size(); ++i) {
            // The path is made from the region's full name, so with 11 digits it is longer than
            // the document's digit count of 9 would give.
            EXPECT_EQ(a.sequence->images[i].imagePath, c.regions[i] + ".png");
            // Each picture is its own region of the page: its first pixel's red is the region's left edge.
            const ImageLoadResult image = decodeImageDataUrl(*a.sequence->images[i].imageData);
            ASSERT_TRUE(image.ok());
            // Region i starts at column 4i, where red is 16 times 4i: 0, 64 and 128 for the three.
            // Pictures in the wrong order, or one picture used for all of them, would show here.
            EXPECT_EQ(qRed(image.image.pixel(0, 0)), static_cast<int>(64 * i));
        }
    }
}

// The project keys a slot's sequence for every sequence the slot shows: a
// timeline that keys one of them apart is listed, one that keys them all
// alike (or the slot's only sequence) is kept, its delay in frames.
TEST(SpineImportNotes, SequenceTimelinesKeepTheirKeysOrAreListed) {
    // Slot "s" has a sequence in the default skin and another in "red"; slot "t" has one alone.
    // Animation "apart" gives the two of "s" different modes, loop and once, while "alike" gives
    // them the same key and also keys "t".
    auto read = readSpineSkeletonJson(R"({
      "bones": [{"name": "a"}],
      "slots": [{"name": "s", "bone": "a", "attachment": "f"}, {"name": "t", "bone": "a", "attachment": "g"}],
      "skins": [{"name": "default", "attachments": {"s": {"f": {"sequence": {"count": 3}}}, "t": {"g": {"sequence": {"count": 2}}}}},
                {"name": "red", "attachments": {"s": {"f": {"sequence": {"count": 2}}}}}],
      "animations": {
       "apart": {"attachments": {"default": {"s": {"f": {"sequence": [{"mode": "loop", "delay": 0.1}]}}},
                                 "red": {"s": {"f": {"sequence": [{"mode": "once", "delay": 0.1}]}}}}},
       "alike": {"attachments": {"default": {"s": {"f": {"sequence": [{"time": 0.5, "mode": "pingpong", "index": 1, "delay": 0.2}]}},
                                             "t": {"g": {"sequence": [{"mode": "loopReverse", "delay": 0.1}]}}},
                                 "red": {"s": {"f": {"sequence": [{"time": 0.5, "mode": "pingpong", "index": 1, "delay": 0.2}]}}}}}
      }
    })");
    ASSERT_TRUE(read) << read.error();
    std::string listed;
    for (const SpineImportNote& n : read.value().unsupported) listed += n.kind + ": " + n.name + "\n";
    // The searched text starts with the end of the note's kind, then the colon added above, then
    // the path. Both timelines must be named, because neither was kept and the user has to know of
    // both.
    EXPECT_NE(listed.find("apart: animations.apart.attachments.default.s.f.sequence"), std::string::npos) << listed;
    EXPECT_NE(listed.find("apart: animations.apart.attachments.red.s.f.sequence"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("animations.alike"), std::string::npos) << listed;
    const auto& animations = *read.value().document.animations;
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0].name, "apart");
    // When the timelines disagree the slot gets no sequence track at all, instead of the keys of
    // whichever skin is read first.
    EXPECT_FALSE(animations[0].tracks.find({TrackKind::SlotSequence, 1}));
    const int fps = read.value().fps;
    ASSERT_EQ(fps, 24);  // the lowest rate holding the keys at 0 and 0.5 s; delays need no frame
    // The key's values are stored by position: 0 is the mode as a number, 1 the picture's index
    // and 2 the delay in frames.
    struct Expected {
        SlotId slot;
        int frame, mode, index;
        double delayFrames;
    };
    // The two equal timelines of "s" become one key on frame 12, which is 0.5 s at 24 frames a
    // second. Delays of 0.2 and 0.1 s become 4.8 and 2.4 frames and are not rounded, being lengths
    // and not places on the timeline. The key of "t" gives neither time nor index, so both are 0.
    for (const Expected& e : {Expected{1, 12, static_cast<int>(SequenceMode::PingPong), 1, 0.2 * 24},
                              Expected{2, 0, static_cast<int>(SequenceMode::LoopReverse), 0, 0.1 * 24}}) {
        const TrackKeys* keys = animations[1].tracks.find({TrackKind::SlotSequence, e.slot});
        ASSERT_TRUE(keys) << e.slot;
        // One key, although two skins each brought one for the first slot: equal timelines are
        // merged and not added up.
        ASSERT_EQ(keys->size(), 1u);
        // Checked before the lookup, because at() throws for a missing frame and would end the
        // test without saying which slot was concerned.
        ASSERT_TRUE(keys->count(e.frame)) << e.slot;
        const KeyValue& v = keys->at(e.frame).value;
        EXPECT_EQ(v[0], e.mode);
        EXPECT_EQ(v[1], e.index);
        EXPECT_DOUBLE_EQ(v[2], e.delayFrames);
    }
}

}  // namespace
}  // namespace rigwell
