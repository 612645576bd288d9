// Spine 4.1 skeletons with IK constraints, meshes, linked meshes and deform
// keys, made into projects by `rigwell-cli import-spine` and played by the
// real Spine 4.1 runtime against `rigwell-cli pose` of the imported project
// at every frame: the original skeleton and the imported project's own
// export, every bone's world transform, every constraint's mix and every
// mesh vertex's world position. Hand-written skeletons, and Rigwell projects
// with IK and meshes exported and imported again.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "cli/CliRun.h"
#include "cli/RuntimePeer.h"
#include "cli/SpineImportPeer.h"
#include "io/ProjectFile.h"
#include "model/MeshPose.h"
#include "model/MeshTriangulation.h"
#include "model/Stores.h"
#include "render/ImageTestSupport.h"
#include "support/TestBones.h"
#include "support/TestKeys.h"
#include "support/TestMeshes.h"

namespace rigwell {
namespace {

using nlohmann::json;

// One- and two-bone constraints out of list order ("order" sorts them), a
// bone inheriting without scale under one, compress, stretch, uniform and
// softness; a fourth constraint whose order repeats another's, which the
// runtime never applies. Mix, softness, bend and stretch keyed, with
// Bezier and stepped segments, a track starting late, one keyed from before
// the start (its stretch held from there); keys on 24 fps frames.
constexpr const char* kIk = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "y": 100, "rotation": 5},
  {"name": "thigh", "parent": "hip", "rotation": -100, "length": 50, "scaleX": 1.1},
  {"name": "shin", "parent": "thigh", "x": 50, "rotation": 20, "length": 45},
  {"name": "target", "parent": "root", "x": 30, "y": 20},
  {"name": "arm", "parent": "hip", "y": 30, "rotation": 10, "length": 40},
  {"name": "hand", "parent": "arm", "x": 40, "length": 12, "transform": "noScale"},
  {"name": "aim", "parent": "root", "x": 80, "y": 140},
  {"name": "spare", "parent": "hip", "x": 5, "length": 20}
 ],
 "ik": [
  {"name": "leg", "order": 2, "bones": ["thigh", "shin"], "target": "target", "bendPositive": false, "softness": 8,
   "stretch": true},
  {"name": "reach", "order": 0, "bones": ["arm"], "target": "aim", "mix": 0.7, "compress": true, "stretch": true,
   "uniform": true},
  {"name": "twin", "order": 0, "bones": ["spare"], "target": "aim"},
  {"name": "wrist", "order": 1, "bones": ["hand"], "target": "target", "mix": 0.5}
 ],
 "animations": {
  "kick": {
   "bones": {
    "target": {"translate": [{"x": 0, "y": 0, "curve": [0.1, 0, 0.3, 40, 0.1, 0, 0.3, -30]},
                             {"time": 0.5, "x": 40, "y": -30}, {"time": 1, "x": 90, "y": 60}]},
    "aim": {"translate": [{"x": 0, "y": 0}, {"time": 1, "x": -120, "y": -60}]},
    "hip": {"rotate": [{"value": 0}, {"time": 1, "value": 30}]}
   },
   "ik": {
    "leg": [{"mix": 1, "softness": 8, "bendPositive": false, "stretch": true,
             "curve": [0.15, 1, 0.3, 0.2, 0.1, 8, 0.4, 30]},
            {"time": 0.5, "mix": 0.2, "softness": 30, "bendPositive": true},
            {"time": 0.75, "mix": 0.9, "bendPositive": false, "stretch": true, "curve": "stepped"},
            {"time": 1, "mix": 0.4}],
    "reach": [{"time": 0.25, "mix": 0.7, "compress": true, "stretch": true},
              {"time": 0.625, "mix": 0.1, "stretch": true, "curve": [0.7, 0.1, 0.9, 1, 0.7, 0, 0.9, 0]},
              {"time": 1, "mix": 1}],
    "twin": [{"mix": 0.5}]
   }
  },
  "rest": {"ik": {"wrist": [{"time": 0.5, "mix": 0.5}, {"time": 0.875, "mix": 0, "curve": "stepped"},
                            {"time": 1, "mix": 1}],
                  "reach": [{"time": -0.25, "mix": 0.2, "stretch": true}, {"time": 0.5, "mix": 1}]}}
 }
})";

// A two-bone leg under IK; an unweighted mesh on the hip with edges, and two
// linked meshes of it (one following its deform keys, one with its own); a
// tail mesh weighted to 1, 2, 3 and 4 bones. Deform keys: eased, stepped,
// from an offset into the vertices, with and without vertices; the body
// slot swaps between the mesh and its linked meshes.
constexpr const char* kMeshes = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "y": 10},
  {"name": "thigh", "parent": "hip", "rotation": -80, "length": 50},
  {"name": "shin", "parent": "thigh", "x": 50, "rotation": 10, "length": 45},
  {"name": "foot", "parent": "root", "x": 20, "y": -85},
  {"name": "tail", "parent": "hip", "x": -10, "rotation": 170, "length": 30},
  {"name": "tail2", "parent": "tail", "x": 30, "rotation": 15, "length": 30, "scaleX": 1.2}
 ],
 "slots": [
  {"name": "body", "bone": "hip", "attachment": "torso"},
  {"name": "tail", "bone": "tail", "attachment": "tail"}
 ],
 "ik": [{"name": "leg", "bones": ["thigh", "shin"], "target": "foot"}],
 "skins": [{"name": "default", "attachments": {
  "body": {
   "torso": {"type": "mesh", "path": "body", "width": 40, "height": 60, "hull": 4,
     "uvs": [0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5],
     "triangles": [0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4],
     "vertices": [-20, 30, 20, 30, 20, -30, -20, -30, 2, 1],
     "edges": [0, 2, 2, 4, 4, 6, 6, 0]},
   "torso-shared": {"type": "linkedmesh", "parent": "torso", "path": "body2", "width": 40, "height": 60},
   "torso-own": {"type": "linkedmesh", "parent": "torso", "path": "body2", "timelines": false, "width": 40, "height": 60}
  },
  "tail": {
   "tail": {"type": "mesh", "width": 60, "height": 20, "hull": 4,
     "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
     "triangles": [0, 1, 2, 2, 3, 0],
     "vertices": [1, 5, 0, 10, 1,
                  2, 5, 30, 10, 0.5, 6, 0, 10, 0.5,
                  3, 6, 30, -10, 0.6, 5, 60, -10, 0.3, 1, -40, -10, 0.1,
                  4, 5, 0, -10, 0.4, 6, -30, -10, 0.3, 1, -10, -10, 0.2, 0, -10, 0, 0.1]}
  }
 }}],
 "animations": {
  "walk": {
   "bones": {
    "foot": {"translate": [{"x": 0, "y": 0, "curve": [0.2, 0, 0.3, 30, 0.2, 0, 0.3, 20]}, {"time": 0.5, "x": 30, "y": 20},
                           {"time": 1, "x": -10, "y": 5}]},
    "tail": {"rotate": [{"value": 0}, {"time": 0.5, "value": 40}, {"time": 1, "value": -20}]},
    "tail2": {"rotate": [{"value": 0}, {"time": 1, "value": 60}]}
   },
   "slots": {"body": {"attachment": [{"time": 0.25, "name": "torso-shared"}, {"time": 0.5, "name": "torso-own"},
                                     {"time": 0.75, "name": "torso"}]}},
   "attachments": {"default": {
    "body": {
     "torso": {"deform": [{"time": 0}, {"time": 0.5, "offset": 3, "vertices": [5, 8, -4, 6, 3],
                                        "curve": [0.6, 0.1, 0.8, 0.9]}, {"time": 1}]},
     "torso-own": {"deform": [{"time": 0.5, "vertices": [10, 0, 0, 10]}, {"time": 0.75, "offset": 8, "vertices": [4, -4]}]}
    },
    "tail": {"tail": {"deform": [{"time": 0.25, "offset": 2, "vertices": [3, 4, 5, 6, 7, 8], "curve": "stepped"},
                                 {"time": 0.5, "vertices": [1, 1], "curve": [0.55, 0.3, 0.7, 1.2]},
                                 {"time": 0.75, "offset": 10, "vertices": [-5, 5, 2, 2, 1, -1, 0, 3]}]}}
   }}
  }
 }
})";

// Three skins showing one placeholder: the default skin's mesh, the armour's
// mesh weighted to two bones, and the gold skin's linked mesh taking the
// armour's vertices (its parent in another skin) with a picture and deform
// keys of its own; the armour's mesh keyed too. On the tail, the gold
// skin's linked mesh follows the armour's tail mesh and its deform keys.
constexpr const char* kSkins = R"(
{
 "skeleton": {
  "spine": "4.1.17"
 },
 "bones": [
  {
   "name": "root"
  },
  {
   "name": "hip",
   "parent": "root",
   "y": 10
  },
  {
   "name": "tail",
   "parent": "hip",
   "x": -10,
   "rotation": 170,
   "length": 30
  }
 ],
 "slots": [
  {
   "name": "body",
   "bone": "hip",
   "attachment": "plate"
  },
  {
   "name": "tail",
   "bone": "tail",
   "attachment": "tail"
  }
 ],
 "skins": [
  {
   "name": "default",
   "attachments": {
    "body": {
     "plate": {
      "type": "mesh",
      "path": "body",
      "width": 40,
      "height": 60,
      "hull": 4,
      "uvs": [
       0,
       0,
       1,
       0,
       1,
       1,
       0,
       1
      ],
      "triangles": [
       0,
       1,
       2,
       2,
       3,
       0
      ],
      "vertices": [
       -20,
       30,
       20,
       30,
       20,
       -30,
       -20,
       -30
      ]
     }
    },
    "tail": {
     "tail": {
      "type": "mesh",
      "width": 60,
      "height": 20,
      "hull": 4,
      "uvs": [
       0,
       0,
       1,
       0,
       1,
       1,
       0,
       1
      ],
      "triangles": [
       0,
       1,
       2,
       2,
       3,
       0
      ],
      "vertices": [
       0,
       10,
       60,
       10,
       60,
       -10,
       0,
       -10
      ]
     }
    }
   }
  },
  {
   "name": "armour",
   "attachments": {
    "body": {
     "plate": {
      "type": "mesh",
      "path": "body2",
      "width": 40,
      "height": 60,
      "hull": 4,
      "uvs": [
       0,
       0,
       1,
       0,
       1,
       1,
       0,
       1,
       0.5,
       0.5
      ],
      "triangles": [
       0,
       1,
       4,
       1,
       2,
       4,
       2,
       3,
       4,
       3,
       0,
       4
      ],
      "vertices": [
       1,
       1,
       -25,
       35,
       1,
       1,
       1,
       25,
       35,
       1,
       2,
       1,
       25,
       -35,
       0.5,
       2,
       30,
       -10,
       0.5,
       1,
       1,
       -25,
       -35,
       1,
       1,
       2,
       0,
       0,
       1
      ]
     }
    },
    "tail": {
     "tail": {
      "type": "mesh",
      "path": "tail",
      "width": 20,
      "height": 60,
      "hull": 4,
      "uvs": [
       0,
       0,
       1,
       0,
       1,
       1,
       0,
       1
      ],
      "triangles": [
       0,
       1,
       2,
       2,
       3,
       0
      ],
      "vertices": [
       0,
       12,
       60,
       12,
       60,
       -12,
       0,
       -12
      ]
     }
    }
   }
  },
  {
   "name": "gold",
   "attachments": {
    "body": {
     "plate": {
      "type": "linkedmesh",
      "parent": "plate",
      "skin": "armour",
      "path": "tail",
      "timelines": false,
      "width": 20,
      "height": 60
     }
    },
    "tail": {
     "tail": {
      "type": "linkedmesh",
      "parent": "tail",
      "skin": "armour",
      "path": "body",
      "width": 40,
      "height": 60
     }
    }
   }
  }
 ],
 "animations": {
  "walk": {
   "bones": {
    "tail": {
     "rotate": [
      {
       "value": 0
      },
      {
       "time": 1,
       "value": 60
      }
     ]
    },
    "hip": {
     "translate": [
      {
       "x": 0
      },
      {
       "time": 0.5,
       "x": 20,
       "y": 5
      }
     ]
    }
   },
   "attachments": {
    "armour": {
     "body": {
      "plate": {
       "deform": [
        {
         "time": 0
        },
        {
         "time": 0.5,
         "vertices": [
          3,
          3,
          4,
          -4,
          5,
          5
         ],
         "curve": [
          0.6,
          0,
          0.9,
          1
         ]
        },
        {
         "time": 1
        }
       ]
      }
     },
     "tail": {
      "tail": {
       "deform": [
        {
         "time": 0.25,
         "vertices": [
          2,
          -3,
          4,
          5,
          -6,
          7,
          8,
          9
         ],
         "curve": [
          0.4,
          0.2,
          0.6,
          0.8
         ]
        },
        {
         "time": 0.75
        }
       ]
      }
     }
    },
    "gold": {
     "body": {
      "plate": {
       "deform": [
        {
         "time": 0.25,
         "offset": 2,
         "vertices": [
          6,
          6
         ]
        },
        {
         "time": 0.75,
         "vertices": [
          -3,
          2
         ]
        }
       ]
      }
     }
    }
   }
  }
 }
}
)";

// The mesh pictures: one plain, one stripped of its margin, one turned.
constexpr const char* kMeshesAtlas = R"(
page.png
size: 128,128
filter: Linear,Linear
body
  bounds: 0,0,40,60
body2
  bounds: 42,0,40,60
  offsets: 2,3,44,66
tail
  bounds: 0,64,20,60
  rotate: 90
)";

// The page is 128 by 128 to match the size line of kMeshesAtlas, and page.png is the page name
// that atlas gives. The ASSERT at the end leaves this helper only, so a failed save marks the test
// as failed but the caller still runs on.
void writeSkeleton(const QTemporaryDir& dir, const std::string& skeleton, const std::string& atlas) {
    testing::writeTextFile(dir.filePath("skeleton.json"), skeleton);
    testing::writeTextFile(dir.filePath("skeleton.atlas"), atlas);
    QImage page(128, 128, QImage::Format_ARGB32);
    // Each pixel gets a colour of its own. 37 and 53 are odd, so x * 37 and y * 53 modulo 256
    // differ for each of the 128 columns and rows: red tells the column, green the row. Pixel (2,
    // 3) is (74, 159, 6) and its right neighbour (111, 159, 9). A picture cut, turned or shifted
    // by a single pixel therefore shows a different colour, which the pixel comparison below
    // relies on.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) page.setPixel(x, y, qRgba((x * 37) % 256, (y * 53) % 256, (x * y) % 256, 255));
    ASSERT_TRUE(page.save(dir.filePath("page.png")));
}

// Every frame compared, within 0.05 units, every constraint's mix alike.
void expectExact(const json& played, int frames, const char* which) {
    // Tests call this twice, for the original and for the second export; the trace says which of
    // the two a failure belongs to.
    SCOPED_TRACE(which);
    // A null answer has no members to look up, and operator[] on a const json needs the key to be
    // there, so nothing below may run on it.
    ASSERT_FALSE(played.is_null());
    // The frame count is checked exactly because the figures below are maxima: over too few frames
    // they could be small without proving anything.
    EXPECT_EQ(played["frames"], frames);
    EXPECT_LT(played["maxPosition"].get<double>(), 0.05);
    // Matrix entries are multiplied by lengths, so their limit is tighter than that of positions:
    // an error of 0.001 in an entry moves a point 50 units along the bone by 0.05, the limit used
    // for positions.
    EXPECT_LT(played["maxMatrix"].get<double>(), 1e-3);
    EXPECT_LT(played["maxMeshVertex"].get<double>(), 0.05);
    EXPECT_LT(played["maxIkMix"].get<double>(), 1e-6);
    // These two are lists of what disagreed, so an empty list is the pass and the dump shows the
    // culprits.
    EXPECT_TRUE(played["attachmentMismatches"].empty()) << played["attachmentMismatches"].dump();
    EXPECT_TRUE(played["meshLengthMismatches"].empty()) << played["meshLengthMismatches"].dump();
}

// Prints the measured figures for the log and judges nothing; the limits are in expectExact. A key
// the answer lacks prints as 0. The type of each default matters, since it picks the type value()
// returns: 0 gives the int that %d takes, 0.0 the double that %.3g takes.
void printFigures(const char* name, const json& original, const json& again) {
    std::printf("%s: %d frames, %d constraint poses, %d mesh poses; original: max position %.3g, max matrix %.3g, "
                "max mesh vertex %.3g, max mix %.3g; exported again: max position %.3g, max mesh vertex %.3g\n",
                name, original.value("frames", 0), original.value("ikConstraints", 0), original.value("meshes", 0),
                original.value("maxPosition", 0.0), original.value("maxMatrix", 0.0),
                original.value("maxMeshVertex", 0.0), original.value("maxIkMix", 0.0),
                again.value("maxPosition", 0.0), again.value("maxMeshVertex", 0.0));
}

// The part of the report under "Not imported", or "" when nothing is listed.
std::string notImported(const std::string& report) {
    // Cuts the section out by its heading, so tests can ask both what is listed there and what is
    // not, without matching the same names elsewhere in the report.
    const auto from = report.find("Not imported");
    if (from == std::string::npos) return "";
    // The search starts at the first heading, so only a "Changed to fit" after it ends the
    // section. With the headings at 100 and 160, the result is the 60 characters between them,
    // heading included; with no second heading it runs to the end of the report.
    const auto to = report.find("Changed to fit", from);
    return report.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Runs kIk through import, pose, runtime and second export. Of its four constraints three must
// arrive and the fourth must be reported by name, so the test checks both the poses and the
// report.
TEST(SpineImportRigsRuntime, IkConstraintsAndTheirKeysPoseAsTheRuntimePlaysThem) {
    QTemporaryDir dir;
    // The atlas is empty because kIk has no slots or attachments that would need a picture.
    writeSkeleton(dir, kIk, "");
    const auto played = testing::importAndPlayBoth(dir);
    // The rate goes with the key times, which all fall on whole frames at 24 fps: 0.25 s is frame
    // 6, 0.625 s frame 15 and 0.875 s frame 21.
    EXPECT_NE(played.report.find("3 IK constraints, 2 animations at 24 fps"), std::string::npos) << played.report;
    // The constraint the runtime never applies, and its keys, are listed; the others come in.
    const std::string listed = notImported(played.report);
    // The index is the place in the skeleton's "ik" list, counted from 0, and not the "order"
    // value: "twin" stands third, so it is ik[2], while its order is 0.
    EXPECT_NE(listed.find("ik[2] \"twin\""), std::string::npos) << played.report;
    // The reason must be given too: "twin" has order 0, which "reach" before it has already taken.
    EXPECT_NE(listed.find("repeats"), std::string::npos) << played.report;
    EXPECT_NE(listed.find("animations.kick.ik.twin"), std::string::npos) << played.report;
    // Names are looked for in quotes and timelines by the end of their path, so both a dropped
    // constraint and a dropped track of a kept one would be found here.
    for (const char* kept : {"\"leg\"", "\"reach\"", "\"wrist\"", "ik.leg", "ik.reach", "ik.wrist"})
        EXPECT_EQ(listed.find(kept), std::string::npos) << kept << "\n" << played.report;
    // kick and rest: frames 0..23 each; three constraints on each.
    expectExact(played.original, 48, "original");
    // The second export is held against the same poses and limits as the original, so a loss on
    // the way out shows even when the import was right.
    expectExact(played.again, 48, "exported again");
    // 144 constraint poses in all. The count gives the mix limit in expectExact its weight, as a
    // constraint left out of the comparison could not show a difference.
    EXPECT_EQ(played.original.value("ikConstraints", 0), 48 * 3);
    printFigures("IK skeleton", played.original, played.again);
}

// Plays kMeshes, where a wrong weight, a deform offset applied at the wrong vertex or a linked
// mesh following the wrong keys would move vertices. Everything in that skeleton must be imported,
// so the report may list nothing as left out.
TEST(SpineImportRigsRuntime, MeshesWeightsLinkedMeshesAndDeformKeysPoseAsTheRuntimePlaysThem) {
    QTemporaryDir dir;
    writeSkeleton(dir, kMeshes, kMeshesAtlas);
    const auto played = testing::importAndPlayBoth(dir);
    // Comparing with "" instead of testing for emptiness prints the listed parts on failure.
    EXPECT_EQ(notImported(played.report), "") << played.report;
    // The four are torso, torso-shared, torso-own and tail; the linked meshes count as attachments
    // of their own.
    EXPECT_NE(played.report.find("4 attachments"), std::string::npos) << played.report;
    // The last key is at 1 s, which makes 24 frames at 24 fps, numbered 0 to 23.
    expectExact(played.original, 24, "original");
    expectExact(played.again, 24, "exported again");
    // Both slots show a mesh on every frame.
    EXPECT_EQ(played.original.value("meshes", 0), 48);
    // The second export must show as many meshes as the original: 2 slots times 24 frames. A mesh
    // lost in the export would lower this count even if the remaining ones pose exactly.
    EXPECT_EQ(played.again.value("meshes", 0), 48);
    printFigures("mesh skeleton", played.original, played.again);
}

// Poses and plays kSkins once for each skin. The gold skin has linked meshes whose parents are in
// the armour skin, so a parent looked up in the wrong skin would give other vertices: the default
// plate has 4, the armour's 5.
TEST(SpineImportRigsRuntime, ALinkedMeshOfOneSkinTakesItsParentFromAnotherAsTheRuntimeDoes) {
    QTemporaryDir dir;
    writeSkeleton(dir, kSkins, kMeshesAtlas);
    // The default skin has to be named here. posesOfProject falls back to posing without a skin
    // only when the list is empty, so leaving "default" out would leave it unposed.
    const auto played = testing::importAndPlayBoth(dir, {}, {"default", "armour", "gold"});
    EXPECT_EQ(notImported(played.report), "") << played.report;
    // Each skin poses the one animation again, so the frames add up to 3 times 24, or 72.
    expectExact(played.original, 3 * 24, "original");
    expectExact(played.again, 3 * 24, "exported again");
    // The skin check is made here and not in expectExact, as this is the test that asks for poses
    // by skin.
    EXPECT_TRUE(played.original["skinMismatches"].empty()) << played.original["skinMismatches"].dump();
    EXPECT_TRUE(played.again["skinMismatches"].empty()) << played.again["skinMismatches"].dump();
    // Both slots show a mesh on every frame in every skin.
    EXPECT_EQ(played.original.value("meshes", 0), 2 * 3 * 24);
    printFigures("linked mesh across skins", played.original, played.again);
}

// A mesh over each picture of kMeshesAtlas (plain, stripped, turned) and a
// linked mesh taking the turned one's vertices with the stripped picture;
// every vertex's uv at a pixel's centre of its whole picture, inside what
// the atlas kept of it.
json picturedMeshes() {
    // One row makes one slot with one mesh; `slot` names the slot, its placeholder and its
    // attachment alike. `path` is the atlas region, and width and height are those of the whole
    // picture before any margin was stripped. `pixels` are places in that whole picture counted
    // from its top left, the first four going round the hull and the fifth inside.
    struct Mesh {
        const char* slot;
        const char* path;
        int width, height;
        std::vector<std::pair<int, int>> pixels;
    };
    // The stripped row follows the atlas line "offsets: 2,3,44,66": 40 by 60 pixels were kept, 2
    // from the left and 3 from the bottom, which leaves 66 - 60 - 3 = 3 above. The kept pixels are
    // thus x 2 to 41 and y 3 to 62, and the hull sits on their very corners, where an offset wrong
    // by one would show. The turned row stays further in because the linked mesh below reuses its
    // uvs on the stripped picture.
    const std::vector<Mesh> meshes = {
        {"plain", "body", 40, 60, {{0, 0}, {39, 0}, {39, 59}, {0, 59}, {17, 23}}},
        {"stripped", "body2", 44, 66, {{2, 3}, {41, 3}, {41, 62}, {2, 62}, {30, 11}}},
        {"turned", "tail", 20, 60, {{3, 4}, {16, 4}, {16, 55}, {3, 55}, {10, 30}}},
    };
    // Slots and attachments begin empty and are filled by the loop, so the two always name the
    // same things.
    json skeleton = json::parse(R"({"skeleton": {"spine": "4.1.17"}, "bones": [{"name": "root"}], "slots": [],
                                    "skins": [{"name": "default", "attachments": {}}]})");
    for (const Mesh& m : meshes) {
        json uvs = json::array(), vertices = json::array();
        for (const auto& [x, y] : m.pixels) {
            // The half puts the uv in the middle of the pixel, so rounding cannot tip it into the
            // next one. Pixel 2 of 44 becomes 2.5 / 44, about 0.0568; multiplied by 44 again that
            // is 2.5, which truncates to 2.
            uvs.push_back((x + 0.5) / m.width);
            uvs.push_back((y + 0.5) / m.height);
            vertices.push_back(x);
            // The sign turns because pixels are counted downwards and the skeleton's y runs
            // upwards; the mesh then stands upright at one unit a pixel.
            vertices.push_back(-y);
        }
        skeleton["slots"].push_back({{"name", m.slot}, {"bone", "root"}, {"attachment", m.slot}});
        // The triangles fan round vertex 4, the inner one, so all five vertices are used. The
        // non-const operator[] makes the missing objects for slot and attachment on the way.
        skeleton["skins"][0]["attachments"][m.slot][m.slot] = {
            {"type", "mesh"}, {"path", m.path}, {"width", m.width}, {"height", m.height}, {"hull", 4},
            {"uvs", uvs}, {"vertices", vertices}, {"triangles", {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}}};
    }
    // It has no uvs or vertices of its own and takes those of "turned" in the same slot. Those uvs
    // must land in the kept part of body2: x from 3.5 / 20 to 16.5 / 20 gives 7.7 to 36.3 of 44,
    // and y from 4.5 / 60 to 55.5 / 60 gives 4.95 to 61.05 of 66, both within 2 to 41 and 3 to 62.
    skeleton["skins"][0]["attachments"]["turned"]["linked"] = {
        {"type", "linkedmesh"}, {"parent", "turned"}, {"path", "body2"}, {"width", 44}, {"height", 66}};
    return skeleton;
}

// Decodes an attachment's picture from its data URL. The base64 part begins after the first comma;
// with no comma, npos + 1 wraps to 0 and the whole string is taken. A picture that fails to load
// is reported here and comes back null, which the caller has to check.
QImage pictureOf(const json& attachment) {
    const std::string url = attachment["imageData"];
    QImage image;
    EXPECT_TRUE(image.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(url.substr(url.find(',') + 1)))));
    return image;
}

// Compares colours, not coordinates: for each vertex, the pixel of the imported picture at the
// mesh's own uv against the pixel of the atlas page at the uv the runtime worked out. Both come
// from page.png, whose pixels all differ, so equal colours mean the importer cut, padded and
// turned the picture as the runtime reads the region.
TEST(SpineImportRigsRuntime, EachMeshVertexShowsThePixelTheRuntimeShowsOfItsPage) {
    QTemporaryDir dir;
    writeSkeleton(dir, picturedMeshes().dump(), kMeshesAtlas);
    const CliRun imported = runCli({"import-spine", dir.filePath("skeleton.json"), dir.filePath("imported.json")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    QFile file(dir.filePath("imported.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const json project = json::parse(file.readAll().toStdString());
    const QImage page(dir.filePath("page.png"));
    const json runtime = testing::runRuntimeScript("mesh-uvs-in-runtime.mjs", {dir.filePath("skeleton.json"),
                                                                               dir.filePath("skeleton.atlas")});
    // Three meshes and the linked one. The loop below goes by this list, so a mesh missing from it
    // would go unchecked.
    ASSERT_EQ(runtime["meshes"].size(), 4u);
    int compared = 0, differing = 0;
    for (const json& mesh : runtime["meshes"]) {
        SCOPED_TRACE(mesh["name"].get<std::string>());
        // The runtime names slots while the project's attachments refer to them by id, so the name
        // is turned into an id first.
        int slot = 0;
        for (const json& s : project["slots"])
            if (s["name"] == mesh["slot"]) slot = s["id"];
        // Slot and name are matched together, since attachments in different slots may share a
        // name. The pointer refers into `project`, which must outlive it.
        const json* own = nullptr;
        for (const json& a : project["attachments"])
            if (a["slotId"] == slot && a["name"] == mesh["name"]) own = &a;
        ASSERT_TRUE(own);
        // A linked mesh samples its own picture at its parent's uvs.
        const json* geometry = own;
        // The parent is looked for by name in the same slot. Only the uvs come from it; the
        // picture is still read from `own`.
        if (own->contains("link"))
            for (const json& a : project["attachments"])
                if (a["slotId"] == slot && a["name"] == (*own)["link"]["parent"]) geometry = &a;
        // The next line uses operator[] on a const json, which must not be asked for a key that is
        // missing.
        ASSERT_TRUE(geometry->contains("mesh"));
        const json& uvs = (*geometry)["mesh"]["uvs"];
        // Both sides must start from the same uvs, compared without tolerance; otherwise differing
        // colours could come from sampling different places and not from the picture.
        ASSERT_EQ(uvs, mesh["regionUVs"]);
        const QImage picture = pictureOf(*own);
        ASSERT_FALSE(picture.isNull());
        // The uvs lie flat as u, v, u, v, so each step of two is one vertex.
        for (std::size_t i = 0; i + 1 < uvs.size(); i += 2) {
            // The cast drops the fraction and so undoes the half added in picturedMeshes: 17.5
            // becomes pixel 17.
            const QColor ours = picture.pixelColor(static_cast<int>(uvs[i].get<double>() * picture.width()),
                                                   static_cast<int>(uvs[i + 1].get<double>() * picture.height()));
            // The runtime's uvs are relative to the whole page, with offsets and rotation already
            // worked in, so they are scaled by the page's size.
            const QColor theirs = page.pixelColor(static_cast<int>(mesh["uvs"][i].get<double>() * page.width()),
                                                  static_cast<int>(mesh["uvs"][i + 1].get<double>() * page.height()));
            ++compared;
            if (ours != theirs) {
                ++differing;
                // ADD_FAILURE lets the loop go on, so all differing vertices are reported; their
                // pattern helps to tell a shift from a turn.
                ADD_FAILURE() << "vertex " << i / 2 << ": " << ours.name().toStdString() << " where the runtime shows "
                              << theirs.name().toStdString();
            }
        }
    }
    // Four meshes of five vertices, so 20 comparisons; fewer would mean a mesh with too few uvs
    // had passed.
    EXPECT_EQ(compared, 4 * 5);
    std::printf("mesh pictures: %d vertices compared with the runtime's page pixels, %d differ\n", compared, differing);
}

// --- Rigwell projects with IK and meshes, exported and imported again ---

using rigwell::testing::addBone;
using rigwell::testing::deformKey;
using rigwell::testing::numbers;

// The shared hexagon, triangulated.
MeshData hexagon(int id, double radius) {
    // The full qualification is needed: a plain hexagon(id, radius) would call this very function
    // without end.
    MeshData mesh = rigwell::testing::hexagon(id, radius);
    auto triangles = triangulateMesh(mesh.vertices, mesh.hull, mesh.edges);
    // A failed triangulation is reported, but the mesh is still returned, with the triangles it
    // came with.
    EXPECT_TRUE(triangles) << triangles.error();
    if (triangles) mesh.triangles = triangles.value();
    return mesh;
}

// One variant of the project built below. `armMode` is how the arm bone inherits from the hip, and
// `bend` is the side, 1 or -1, to which the leg starts out bending.
struct ProjectRow {
    const char* name;
    Inherit armMode;
    int bend;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in messages, where
// it would otherwise dump the struct's raw bytes.
void PrintTo(const ProjectRow& row, std::ostream* os) { *os << row.name; }

// A leg under a two-bone constraint and an arm under a one-bone one; a
// hexagon mesh on the shin with a linked mesh of its own deform keys, a mesh
// on the hip weighted to 1 to 4 bones of the leg; the target, the
// constraints' mix and bend and every mesh keyed.
void buildProject(Stores& stores, const ProjectRow& row) {
    // Parents are added before their children because each child needs its parent's id. Only the
    // arm takes its inheritance from the row.
    const BoneId root = addBone(stores, "root", std::nullopt, 0, 0, 0, 20);
    const BoneId hip = addBone(stores, "hip", root, 200, 100, 10, 30);
    const BoneId thigh = addBone(stores, "thigh", hip, 20, 10, 80, 100);
    const BoneId shin = addBone(stores, "shin", thigh, 100, 0, -30, 90);
    const BoneId target = addBone(stores, "target", root, 260, 250, 0, 10);
    const BoneId arm = addBone(stores, "arm", hip, -10, -20, -60, 70, row.armMode);
    IkConstraint leg;
    leg.name = "leg";
    leg.bones = {thigh, shin};
    leg.target = target;
    leg.bend = row.bend;
    leg.softness = 15;
    // The ids are kept because the constraint tracks further down are keyed by them, not by name.
    const IkId legId = stores.skeleton.addIkConstraint(leg).id;
    IkConstraint aim;
    aim.name = "aim";
    aim.bones = {arm};
    aim.target = target;
    aim.stretch = true;
    aim.mix = 0.6;
    const IkId aimId = stores.skeleton.addIkConstraint(aim).id;

    const auto picture = testing::pngDataUrl(testing::solidImage(16, 12, QColor(40, 160, 90)));
    // Fills in what all three attachments share, with width and height equal to the size of the
    // picture.
    const auto attachment = [&](const std::string& name, const char* type) {
        Attachment a;
        a.name = name;
        a.type = type;
        a.imagePath = name + ".png";
        a.imageData = picture;
        a.width = 16;
        a.height = 12;
        return a;
    };
    const SlotId calf = stores.slots.addSlot(shin, "calf").id;
    Attachment calfMesh = attachment("calf", "mesh");
    // The 1 given here is the id that the MeshDeform track 1 below refers to. The body's hexagon
    // has 2 and the linked mesh 3, so the three ids must stay distinct and in step with the
    // tracks.
    calfMesh.mesh = std::make_shared<const MeshData>(hexagon(1, 20));
    stores.slots.addAttachment(calf, calfMesh);
    Attachment linked = attachment("calf-linked", "linkedmesh");
    // Id 3 has a deform track of its own below, so the linked mesh takes the vertices of "calf"
    // but not its keys.
    linked.link = std::make_shared<const MeshLink>(MeshLink{"calf", false, 3});
    stores.slots.addAttachment(calf, linked);
    stores.slots.setSlotAttachment(calf, "calf");

    const SlotId body = stores.slots.addSlot(hip, "body").id;
    // The mesh stays a plain local until its weights are bound, because the attachment holds it as
    // const.
    MeshData skin = hexagon(2, 60);
    // One list for each of the hexagon's seven vertices, in vertex order, and each list's weights
    // add up to 1, as in 0.2 + 0.3 + 0.5. The sixth also names the arm, so one vertex depends on
    // both constraints.
    const std::vector<std::vector<WeightEntry>> weights = {
        {{hip, 1}},
        {{hip, 0.5}, {thigh, 0.5}},
        {{hip, 0.2}, {thigh, 0.3}, {shin, 0.5}},
        {{root, 0.1}, {hip, 0.2}, {thigh, 0.3}, {shin, 0.4}},
        {{thigh, 1}},
        {{shin, 0.7}, {arm, 0.3}},
        {{root, 0.25}, {hip, 0.25}, {thigh, 0.25}, {shin, 0.25}},
    };
    // The matrices are taken once all the bones have been added, as the weights refer to them by
    // id. The mesh is bound relative to the hip, the bone its slot hangs on.
    const BoneMatrices setup(stores.skeleton.state().bones);
    const auto error = bindWeights(skin, *setup.find(hip), setup, weights);
    ASSERT_FALSE(error) << *error;
    Attachment bodyMesh = attachment("body", "mesh");
    // `skin` is moved from here and must not be read again; its deform length is fetched from the
    // stored attachment further down.
    bodyMesh.mesh = std::make_shared<const MeshData>(std::move(skin));
    stores.slots.addAttachment(body, bodyMesh);
    stores.slots.setSlotAttachment(body, "body");

    const KeyCurve ease = KeyCurve::bezier(0.42, 0, 0.58, 1);
    Tracks tracks;
    // The first key repeats the place the target was added at, (260, 250), and the last is on
    // frame 31, the final one of the 32.
    tracks.set({TrackKind::BoneTranslate, target},
               {{0, numbers({260, 250})}, {8, numbers({520, 330}, ease)}, {16, numbers({223, 113})}, {31, numbers({300, 180})}});
    // The first key is on frame 2, so two frames come before the track starts. The third number is
    // the bend: it starts on the row's side and changes sign at frame 18, so either row passes
    // through both sides.
    tracks.set({TrackKind::IkConstraint, legId},
               {{2, numbers({0, 15, 1.0 * row.bend, 0})},
                {10, numbers({0.5, 35, 1.0 * row.bend, 2}, ease)},
                {18, numbers({1, 15, -1.0 * row.bend, 0})}});
    // The first key repeats the constraint's own mix of 0.6 and is stepped, so that value holds
    // through frame 11 and jumps to 1 at frame 12.
    tracks.set({TrackKind::IkConstraint, aimId}, {{0, numbers({0.6, 0, 1, 2}, KeyCurve::stepped())}, {12, numbers({1, 0, 1, 0})}});
    // Frames 0 to 13 show the calf, 14 to 25 the linked mesh and 26 to 31 the calf again. The
    // linked mesh's deform keys begin on frame 14, just as it appears.
    tracks.set({TrackKind::SlotAttachment, calf}, {{0, Key{KeyValue{{}, "calf", {}}, {}}},
                                                   {14, Key{KeyValue{{}, "calf-linked", {}}, {}}},
                                                   {26, Key{KeyValue{{}, "calf", {}}, {}}}});
    // A deform key must be as long as its mesh's deform data. The calf's length comes from
    // building the same hexagon again, and it serves the linked mesh too, which has the same
    // vertices.
    const std::size_t calfLength = hexagon(1, 20).deformLength();
    // The body's length is read from the stored mesh, the one that carries the bound weights.
    std::size_t bodyLength = 0;
    for (const Attachment& a : stores.slots.state().attachments)
        if (a.name == "body") bodyLength = a.mesh->deformLength();
    // The second handle's value of 1.4 lies beyond the end, so this easing overshoots: it passes
    // the next key's value by about 7 percent before coming back to it. Clamping the curve to 0..1
    // anywhere on the way would show in the vertices.
    tracks.set({TrackKind::MeshDeform, 1},
               {{0, deformKey(calfLength, 0, KeyCurve::bezier(0.25, 0, 0.2, 1.4))}, {10, deformKey(calfLength, 2)},
                {20, deformKey(calfLength, -1.5)}});
    tracks.set({TrackKind::MeshDeform, 3}, {{14, deformKey(calfLength, 3, KeyCurve::stepped())}, {20, deformKey(calfLength, -1)}});
    tracks.set({TrackKind::MeshDeform, 2}, {{2, deformKey(bodyLength, 3, ease)}, {18, deformKey(bodyLength, -2)}});
    // All tracks are complete by now, as `tracks` is handed over here. 32 is the length in frames
    // that the test counts on.
    stores.animation.setAnimations({Animation{"walk", 32, tracks}}, 0);
}

// The fixture holds no state; it only gives the tests their ProjectRow through GetParam.
class SpineImportRigsProject : public ::testing::TestWithParam<ProjectRow> {};

// Takes a project round the full circle: built in memory, saved, exported, imported, played in the
// runtime and exported again. Beyond the comparison with the runtime, the imported project's poses
// are held against those of the project it began as, which catches a change that export and import
// both make alike.
TEST_P(SpineImportRigsProject, ARigwellProjectExportedComesBackAsTheRuntimePlaysItAndPosesAsBefore) {
    const ProjectRow& row = GetParam();
    Stores stores;
    buildProject(stores, row);
    QTemporaryDir dir;
    const QString project = dir.filePath("rig.json");
    ASSERT_TRUE(writeProjectFile(project.toStdString(), buildProjectDocument(stores)));
    const CliRun exported = runCli({"export-spine", project, dir.filePath("package.zip")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The ASSERTs in unpackPackage leave only that function, so this wrapper is what ends the
    // test. The files go to the root of the folder and the atlas is renamed because
    // importAndPlayBoth expects skeleton.json and skeleton.atlas there.
    ASSERT_NO_FATAL_FAILURE(testing::unpackPackage(dir.filePath("package.zip"), dir.path(), "skeleton.atlas"));

    const auto played = testing::importAndPlayBoth(dir);
    EXPECT_EQ(notImported(played.report), "") << played.report;
    expectExact(played.original, 32, "original");
    expectExact(played.again, 32, "exported again");
    // Leg and aim on each frame, 64 poses; the next line counts the calf and body slots the same
    // way.
    EXPECT_EQ(played.original.value("ikConstraints", 0), 32 * 2);
    EXPECT_EQ(played.original.value("meshes", 0), 32 * 2);

    // The imported project poses as the project it came from, by name.
    const json before = testing::posesOfProject(project);
    // The animations are indexed at 0 below, so there must be exactly one on each side.
    ASSERT_EQ(before["animations"].size(), 1u);
    ASSERT_EQ(played.poses["animations"].size(), 1u);
    const json& a = before["animations"][0]["frames"];
    const json& b = played.poses["animations"][0]["frames"];
    // The loop runs over the frames of `a` and indexes `b` with the same number.
    ASSERT_EQ(a.size(), b.size());
    // One maximum serves both bone positions and mesh vertices, as all are in the same units.
    // `vertices` counts the single numbers compared, x and y apart.
    double gap = 0;
    std::size_t vertices = 0;
    for (std::size_t f = 0; f < a.size(); ++f) {
        // Bones and slots are paired by name, so the comparison does not depend on both projects
        // keeping the same ids or order. A name without a partner is passed over here, which is
        // why the count is checked afterwards.
        for (const json& bone : a[f]["bones"])
            for (const json& other : b[f]["bones"])
                if (other["name"] == bone["name"])
                    gap = std::max({gap, std::abs(bone["x"].get<double>() - other["x"].get<double>()),
                                    std::abs(bone["y"].get<double>() - other["y"].get<double>())});
        for (const json& slot : a[f]["slots"])
            for (const json& other : b[f]["slots"])
                if (other["name"] == slot["name"]) {
                    EXPECT_EQ(slot["attachment"], other["attachment"]) << "frame " << f;
                    // This one must stop the test, as the loop below reads both arrays with one
                    // index; a wrong attachment name is only noted.
                    ASSERT_EQ(slot["vertices"].size(), other["vertices"].size()) << "frame " << f;
                    for (std::size_t i = 0; i < slot["vertices"].size(); ++i, ++vertices)
                        gap = std::max(gap, std::abs(slot["vertices"][i].get<double>() - other["vertices"][i].get<double>()));
                }
    }
    // The body alone gives 7 vertices times 2 numbers on each of 32 frames, which is 448. More
    // than that is reached only if the calf's vertices were compared as well.
    EXPECT_GT(vertices, 32u * 14);
    EXPECT_LT(gap, 0.05);
    printFigures(row.name, played.original, played.again);
    std::printf("%s: imported against the project's own pose: max difference %.3g over %zu vertex numbers\n", row.name,
                gap, vertices);
}

// Each row gives a test of its own. The last argument turns the row's name into the test's suffix,
// so names must be unique and made of letters, digits and underscores. The second row changes the
// arm's inheritance and the bend together.
INSTANTIATE_TEST_SUITE_P(Rigs, SpineImportRigsProject,
                         ::testing::Values(ProjectRow{"NormalBonesBendPositive", Inherit::Normal, 1},
                                           ProjectRow{"ArmOnTheRigwellRuleBendNegative", Inherit::Rigwell, -1}),
                         [](const ::testing::TestParamInfo<ProjectRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rigwell
