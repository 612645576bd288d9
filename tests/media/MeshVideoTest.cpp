// A mesh bent by its bones in the exported video: decoded by FFmpeg, every
// probe inside a triangle shows the checker square of the image that the
// triangle's posed vertices (as the runtime computes them) put there.
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>

#include "media/ExportTestInputs.h"
#include "media/VideoExport.h"
#include "media/WebmReading.h"
#include "model/MeshPose.h"
#include "model/MeshTriangulation.h"
#include "model/Pose.h"

using namespace rigwell;

TEST(MeshVideo, ABentMeshShowsEachPieceOfItsImageWhereItsPosedVerticesPutIt) {
    VideoExportInputs inputs = rigwell::testing::shortVideo(4);
    Bone root = rigwell::testing::rootBone(1, -150, 0);
    Bone elbow = rigwell::testing::rootBone(2, 150, 0);
    elbow.parentId = 1;
    inputs.bones = {root, elbow};
    computeWorldTransforms(inputs.bones);
    // A 64 x 32 checker of 16-pixel squares over a 300 x 150 strip along both bones.
    QImage checker(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            checker.setPixelColor(x, y, ((x / 16 + y / 16) % 2) ? QColor(240, 20, 20) : QColor(20, 40, 230));
    MeshData mesh;
    mesh.id = 1;
    const int nx = 8;
    for (int i = 0; i <= nx; ++i) mesh.vertices.push_back({i * 37.5, -75}), mesh.uvs.push_back({i / 8.0, 0});
    for (int i = nx; i >= 0; --i) mesh.vertices.push_back({i * 37.5, 75}), mesh.uvs.push_back({i / 8.0, 1});
    mesh.hull = static_cast<int>(mesh.vertices.size());
    for (int i = 1; i < nx; ++i) mesh.vertices.push_back({i * 37.5, 0}), mesh.uvs.push_back({i / 8.0, 0.5});
    auto triangles = triangulateMesh(mesh.vertices, mesh.hull, {});
    ASSERT_TRUE(triangles) << triangles.error();
    mesh.triangles = triangles.value();
    // Weighted from the root to the elbow along the strip.
    std::vector<std::vector<WeightEntry>> weights;
    for (const Point& v : mesh.vertices) {
        const double t = std::clamp((v.x - 100) / 100, 0.0, 1.0);
        weights.push_back(t <= 0 ? std::vector<WeightEntry>{{1, 1}}
                                 : t >= 1 ? std::vector<WeightEntry>{{2, 1}} : std::vector<WeightEntry>{{1, 1 - t}, {2, t}});
    }
    const BoneMatrices setup(inputs.bones);
    ASSERT_FALSE(bindWeights(mesh, *setup.find(1), setup, weights));
    Slot slot;
    slot.id = 1;
    slot.boneId = 1;
    slot.attachmentName = "strip";
    inputs.slots = {slot};
    Attachment strip;
    strip.slotId = 1;
    strip.name = "strip";
    strip.type = "mesh";
    strip.imageData = rigwell::testing::pngDataUrl(checker);
    strip.width = 64;
    strip.height = 32;
    strip.mesh = std::make_shared<const MeshData>(mesh);
    inputs.attachments = {strip};
    // The elbow turns by 50 degrees; a deform key pushes the whole strip down by a square.
    Key turned, start;
    start.value.numbers[0] = 0;
    turned.value.numbers[0] = 50;
    inputs.tracks.set({TrackKind::BoneRotate, 2}, {{0, start}, {3, turned}});
    // A deform key moves the whole bent strip down by a checker square at
    // frame 3 (its offsets per influence, in each bone's frame there).
    const Pose bent = computePose(inputs.bones, inputs.slots, &inputs.tracks, 3);
    std::vector<std::pair<int, Point>> down;
    for (int v = 0; v < static_cast<int>(mesh.vertices.size()); ++v) down.push_back({v, {0, 75}});
    Key pushed;
    pushed.value.setList(
        deformMoved(mesh, nullptr, bent.world[0], BoneMatrices(bent.bones, bent.world), down));
    inputs.tracks.set({TrackKind::MeshDeform, 1}, {{0, pushed}});

    Result<QByteArray> video = renderVideo(inputs);
    ASSERT_TRUE(video) << video.error();
    const auto read = rigwell::testing::readWebm(video.value(), {3});
    ASSERT_EQ(read.frames.size(), 1u) << read.error;
    const QImage& frame = read.frames[0];

    Pose pose = computePose(inputs.bones, inputs.slots, &inputs.tracks, 3);
    applyMeshDeforms(pose, inputs.attachments, &inputs.tracks, 3);
    ASSERT_TRUE(pose.slots[0].deform);
    const auto world = meshWorldVertices(mesh, pose.slots[0].deform.get(), pose.world[0], BoneMatrices(pose.bones, pose.world));
    const WorldToScreen toVideo = worldToVideo(inputs.camera);
    int probes = 0, wrong = 0;
    for (const auto& t : mesh.triangles) {
        for (const auto& w : {std::array<double, 3>{1 / 3.0, 1 / 3.0, 1 / 3.0}, {0.6, 0.2, 0.2}, {0.2, 0.6, 0.2}, {0.2, 0.2, 0.6}}) {
            const auto at = [&](int i) { return static_cast<std::size_t>(t[static_cast<std::size_t>(i)]); };
            const double u = (w[0] * mesh.uvs[at(0)].x + w[1] * mesh.uvs[at(1)].x + w[2] * mesh.uvs[at(2)].x) * 64;
            const double v = (w[0] * mesh.uvs[at(0)].y + w[1] * mesh.uvs[at(1)].y + w[2] * mesh.uvs[at(2)].y) * 32;
            // Well inside a square of the checker: the video's blur cannot reach there.
            const double fu = u / 16 - std::floor(u / 16), fv = v / 16 - std::floor(v / 16);
            if (fu < 0.3 || fu > 0.7 || fv < 0.3 || fv > 0.7) continue;
            const bool red = (static_cast<int>(u / 16) + static_cast<int>(v / 16)) % 2 == 1;
            const Point p{w[0] * world[at(0)].x + w[1] * world[at(1)].x + w[2] * world[at(2)].x,
                          w[0] * world[at(0)].y + w[1] * world[at(1)].y + w[2] * world[at(2)].y};
            const Point s = toVideo(p.x, p.y);
            const QColor got = frame.pixelColor(static_cast<int>(s.x), static_cast<int>(s.y));
            ++probes;
            if (red ? !(got.red() > 150 && got.blue() < 110) : !(got.blue() > 150 && got.red() < 110)) ++wrong;
        }
    }
    EXPECT_GT(probes, 12);
    EXPECT_EQ(wrong, 0) << "of " << probes << " probes";
}
