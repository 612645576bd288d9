#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "model/Stores.h"
#include "render/ImageCache.h"
#include "render/ImageTestSupport.h"
#include "views/viewport/Viewport.h"

namespace rigwell {
namespace {

// The viewport draws a turned picture's straight side with pixels between
// the picture and the backdrop behind it, and the picture's inside unchanged.
// Where the side crosses a row just between two pixels both come out nearly
// pure, so most rows, not all, show a blend.
TEST(ViewportSmoothEdges, ATurnedPicturesSidesBlendIntoTheSurface) {
    for (const double turn : {12.0, -40.0}) {
        Stores stores;
        Bone bone;
        bone.rotation = turn;
        const BoneId id = stores.skeleton.addBone(bone).id;
        const Slot slot = stores.slots.addSlot(id, "plate");
        Attachment picture;
        picture.name = "plate";
        picture.imageData = testing::pngDataUrl(testing::solidImage(200, 200, QColor(255, 0, 0)));
        picture.width = picture.height = 200;
        ImageCache::instance().insert(picture.imageData, testing::solidImage(200, 200, QColor(255, 0, 0)));
        stores.slots.addAttachment(slot.id, picture);
        stores.slots.setSlotAttachment(slot.id, picture.name);
        stores.editor.setShowBoneIndicators(false);

        Viewport viewport(stores);
        viewport.resize(400, 300);
        QImage surface(400, 300, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::transparent);
        {
            QPainter painter(&surface);
            viewport.paintSurface(painter, QSize(400, 300));
        }
        // The 100 x 100 square turned about the surface's centre (200, 150).
        int rows = 0, soft = 0, solid = 0;
        for (int y = 120; y < 180; ++y) {
            int first = -1;
            for (int x = 0; x < 400 && first < 0; ++x)
                if (qRed(surface.pixel(x, y)) >= 128) first = x;
            if (first < 2) continue;
            ++rows;
            // The surface is the opaque backdrop (red near 8) with the picture over it.
            const auto partial = [](QRgb p) { return qRed(p) > 20 && qRed(p) < 240; };
            soft += partial(surface.pixel(first - 1, y)) || partial(surface.pixel(first, y));
            solid += surface.pixel(first + 3, y) == qRgba(255, 0, 0, 255);
        }
        EXPECT_EQ(rows, 60) << turn;
        EXPECT_GE(soft, rows * 3 / 4) << turn << " degrees: hard steps along the side";
        EXPECT_EQ(solid, rows) << turn;
    }
}

}  // namespace
}  // namespace rigwell
