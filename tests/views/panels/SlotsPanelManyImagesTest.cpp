// Several images picked at once come into the slot together, in the order
// picked, as one undo step; one that does not decode is named and left out.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "model/Stores.h"
#include "host/HostServices.h"
#include "support/DeferredScriptedDesktop.h"
#include "support/WaitUntil.h"
#include "views/panels/SlotsPanel.h"
#include "views/widgets/FileRequests.h"
#include "views/widgets/PanelIconButton.h"

#include "app/ImportFlows.h"

namespace rigwell {
namespace {

using rigwell::testing::waitUntil;

// The scripted dialog answers with a good image, a broken one and another good one, so the test
// also shows that a failure does not stop the files after it.
TEST(SlotsPanelManyImages, SeveralPickedImagesComeInTogether) {
    QTemporaryDir dir;
    // The desktop and the test share the script: answers go in before the click, requests and
    // messages are read afterwards.
    auto script = std::make_shared<rigwell::testing::DesktopScript>();
    Stores stores;
    HostServices host{std::make_unique<rigwell::testing::DeferredScriptedDesktop>(script)};
    QMainWindow window;
    auto* panel = new SlotsPanel(stores, importRequests(stores, host), &window);
    window.setCentralWidget(panel);
    window.show();

    const BoneId bone = stores.skeleton.addBone(Bone{}).id;
    const SlotId slot = stores.slots.addSlot(bone, "face").id;
    stores.editor.selectBone(bone);

    // Writes a real PNG of the given size. The sizes differ, so each attachment can be matched to
    // its file.
    const auto image = [&](const char* name, int w, int h) {
        QImage picture(w, h, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path.toStdString();
    };
    // The name promises a PNG but the content is plain text, so decoding has to fail.
    const std::string broken = dir.filePath("broken.png").toStdString();
    {
        QFile file(QString::fromStdString(broken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    script->openAnswers.push_back({image("eye open.png", 40, 20), broken, image("eye shut.png", 30, 10)});

    // Picks the visible upload button that carries this slot's id.
    PanelIconButton* upload = nullptr;
    for (auto* b : panel->findChildren<PanelIconButton*>())
        if (b->icon() == PanelIcon::Upload && b->property("slotId").toInt() == slot && b->isVisible()) upload = b;
    ASSERT_NE(upload, nullptr);
    // Adding the bone and the slot may have left steps of their own, so the test compares with
    // this count and not with 1.
    const std::size_t stepsBefore = stores.history.state().past.size();
    QTest::mouseClick(upload, Qt::LeftButton);
    // The answer and the decoding come after the click. The attachments are checked right after
    // the message, so they must be in the store by the time it appears.
    ASSERT_TRUE(waitUntil([&] { return !script->messages.empty(); }));

    ASSERT_EQ(script->opens.size(), 1u);
    EXPECT_TRUE(script->opens[0].multiple) << "the dialog lets several files be picked";
    const auto& attachments = stores.slots.state().attachments;
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].name, "eye open");
    EXPECT_EQ(attachments[1].name, "eye shut");
    EXPECT_EQ(attachments[0].width, 40);
    EXPECT_EQ(attachments[1].height, 10);
    // The slot shows the first image picked, not the last one loaded.
    EXPECT_EQ(stores.slots.findSlot(slot)->attachmentName, std::optional<std::string>("eye open"));
    EXPECT_EQ(stores.history.state().past.size(), stepsBefore + 1) << "one undo step";
    EXPECT_NE(script->messages.back().find("broken.png"), std::string::npos) << script->messages.back();
}

}  // namespace
}  // namespace rigwell
