#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "support/StoreAccess.h"
#include "model/BoneKeyTables.h"
#include "model/Mesh.h"
#include "model/Stores.h"
#include "render/ImageCache.h"
#include "views/viewport/Viewport.h"

namespace {

using namespace rigwell;

constexpr int kBones = 1000;
constexpr int kAttachments = 300;
constexpr int kWidth = 1400;
constexpr int kHeight = 750;

// 50 chains of 20 bones spread over the visible world, every bone selected so
// that every marker carries its name label; 300 slots with one 256 x 256 image
// each, already decoded.
void buildScene(Stores& stores) {
    rigwell::StoreAccess::assign(stores.skeleton, [](SkeletonFields& s) {
        s.bones.clear();
        for (int i = 0; i < kBones; ++i) {
            Bone bone;
            bone.id = i;
            bone.name = "bone_" + std::to_string(i);
            const int chain = i / 20;
            if (i % 20 == 0) {
                bone.x = -650 + (chain % 10) * 130;
                bone.y = -330 + (chain / 10) * 150;
                bone.rotation = chain * 7;
            } else {
                bone.parentId = i - 1;
                bone.x = 30;
                bone.rotation = 8;
            }
            s.bones.push_back(bone);
        }
        s.boneIdCounter = kBones;
    });

    for (int i = 0; i < kAttachments; ++i) {
        const BoneId boneId = (i * kBones) / kAttachments;
        const Slot slot = stores.slots.addSlot(boneId, "slot_" + std::to_string(i));
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 220, 230));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        Attachment attachment;
        attachment.name = "image_" + std::to_string(i);
        attachment.imageData = makeSharedText("data:image/png;base64," + png.toBase64().toStdString());
        attachment.width = 256;
        attachment.height = 256;
        attachment.x = 20;
        ImageCache::instance().insert(attachment.imageData, image);
        stores.slots.addAttachment(slot.id, attachment);
        stores.slots.setSlotAttachment(slot.id, attachment.name);
    }

    rigwell::StoreAccess::assign(stores.editor, [](EditorFields& e) {
        e.selectedBoneIds.clear();
        for (int i = 0; i < kBones; ++i) e.selectedBoneIds.push_back(i);
        e.selectedBoneId = kBones - 1;
        e.showBoneIndicators = true;
    });
}

// One full redraw of the viewport (backdrop, grid, cross, world pass,
// attachments, markers with labels) onto an off-screen image. The camera moves
// by a pixel between redraws, so nothing drawn before can be reused.
void redrawPanning(benchmark::State& state, Stores& stores, int bands = 0) {
    Viewport viewport(stores);
    viewport.resize(kWidth, kHeight);
    viewport.setPaintBands(bands);
    QImage surface(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    double step = 1;
    for (auto _ : state) {
        stores.camera.pan(step, 0);
        step = -step;
        QPainter painter(&surface);
        viewport.paintSurface(painter, QSize(kWidth, kHeight));
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}

void BM_ViewportRedraw(benchmark::State& state) {
    Stores stores;
    buildScene(stores);
    redrawPanning(state, stores);
}
BENCHMARK(BM_ViewportRedraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same scene with 20 more slots showing meshes of 200 triangles each (a
// 10 x 10 grid of squares cut in two), 256 x 256 images.
void addMeshes(Stores& stores) {
    for (int i = 0; i < 20; ++i) {
        const BoneId boneId = i * 50 + 10;
        const Slot slot = stores.slots.addSlot(boneId, "mesh_slot_" + std::to_string(i));
        QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv((i * 53) % 360, 180, 200, 240));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        MeshData mesh;
        mesh.id = i + 1;
        constexpr int n = 10;
        // The grid's outline first (the hull), then the vertices inside.
        std::vector<int> place((n + 1) * (n + 1), -1);
        const auto add = [&](int x, int y) {
            place[static_cast<std::size_t>(y * (n + 1) + x)] = static_cast<int>(mesh.vertices.size());
            mesh.vertices.push_back({x * 12.8 - 64, y * 12.8 - 64});
            mesh.uvs.push_back({x / double(n), y / double(n)});
        };
        for (int x = 0; x < n; ++x) add(x, 0);
        for (int y = 0; y < n; ++y) add(n, y);
        for (int x = n; x > 0; --x) add(x, n);
        for (int y = n; y > 0; --y) add(0, y);
        mesh.hull = static_cast<int>(mesh.vertices.size());
        for (int y = 1; y < n; ++y)
            for (int x = 1; x < n; ++x) add(x, y);
        const auto at = [&](int x, int y) { return place[static_cast<std::size_t>(y * (n + 1) + x)]; };
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                mesh.triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                mesh.triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
            }
        Attachment attachment;
        attachment.name = "mesh_" + std::to_string(i);
        attachment.type = "mesh";
        attachment.imageData = makeSharedText("data:image/png;base64," + png.toBase64().toStdString());
        attachment.width = 256;
        attachment.height = 256;
        attachment.mesh = std::make_shared<const MeshData>(std::move(mesh));
        ImageCache::instance().insert(attachment.imageData, image);
        stores.slots.addAttachment(slot.id, attachment);
        stores.slots.setSlotAttachment(slot.id, attachment.name);
    }
}

void BM_ViewportRedrawMeshes(benchmark::State& state) {
    Stores stores;
    buildScene(stores);
    addMeshes(stores);
    redrawPanning(state, stores);
}
BENCHMARK(BM_ViewportRedrawMeshes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same redraw painted by the calling thread alone: what the bands on the
// other processors save.
void BM_ViewportRedrawOneBand(benchmark::State& state) {
    Stores stores;
    buildScene(stores);
    redrawPanning(state, stores, 1);
}
BENCHMARK(BM_ViewportRedrawOneBand)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same redraw with every bone in normal mode and each chain's root
// stretched unevenly and sheared, so that every picture is drawn as a skewed
// parallelogram through its bone's world matrix. Compare with BM_ViewportRedraw.
void BM_ViewportRedrawSkewed(benchmark::State& state) {
    Stores stores;
    buildScene(stores);
    rigwell::StoreAccess::assign(stores.skeleton, [](SkeletonFields& s) {
        for (Bone& bone : s.bones) {
            bone.inherit = Inherit::Normal;
            if (!bone.parentId) {
                bone.scaleX = 1.3;
                bone.scaleY = 0.8;
                bone.shearX = 12;
            }
        }
    });
    redrawPanning(state, stores);
}
BENCHMARK(BM_ViewportRedrawSkewed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The redraw after a change of the markers only (hover, selection, tool): the
// attachments and the grid come from the layer kept since the last redraw.
void BM_ViewportRedrawMarkers(benchmark::State& state) {
    Stores stores;
    buildScene(stores);
    Viewport viewport(stores);
    viewport.resize(kWidth, kHeight);
    QImage surface(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    bool pose = true;
    for (auto _ : state) {
        stores.editor.setTool(pose ? Tool::Pose : Tool::Move);
        pose = !pose;
        QPainter painter(&surface);
        viewport.paintSurface(painter, QSize(kWidth, kHeight));
        painter.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_ViewportRedrawMarkers)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The full redraw above with the onion skin on, 2 ghosts before and 2 after:
// every bone keyed on frames 0, 10 and 20, the current frame 10, ghosts
// every 3 frames. Compare with BM_ViewportRedrawAnimate, the same scene
// without ghosts.
void animateScene(Stores& stores, bool onionSkin) {
    buildScene(stores);
    enterAnimateMode(stores.skeleton, stores.animation, stores.editor);
    StoreAccess::assign(stores.animation, [](AnimationFields& a) {
        KeyframeTable table;
        for (int i = 0; i < kBones; ++i) {
            BoneKeys keys;
            for (const int frame : {0, 10, 20}) {
                Keyframe key;
                key.x = i % 20 == 0 ? -650 + (i / 20 % 10) * 130 + frame : 30;
                key.y = i % 20 == 0 ? -330 + (i / 200) * 150 : 0;
                key.rotation = 8 + frame * 0.5;
                keys.emplace(frame, key);
            }
            table.set(i, std::move(keys));
        }
        a.tracks = tracksFromTables(table);
        a.frame = 10;
    });
    stores.editor.setOnionSkin(OnionSkin{onionSkin, 2, 2, 3});
}

void BM_ViewportRedrawAnimate(benchmark::State& state) {
    Stores stores;
    animateScene(stores, false);
    redrawPanning(state, stores);
}
BENCHMARK(BM_ViewportRedrawAnimate)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ViewportRedrawOnionSkin(benchmark::State& state) {
    Stores stores;
    animateScene(stores, true);
    redrawPanning(state, stores);
}
BENCHMARK(BM_ViewportRedrawOnionSkin)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
