// Animate mode shows the pose of the current frame from the moment it is
// entered, however it is entered, and K then writes exactly that pose back.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <numbers>

#include "app/EditorWindowTest.h"
#include "io/ProjectFile.h"
#include "model/AnimationEditing.h"
#include "model/Stores.h"
#include "support/WaitUntil.h"
#include "views/panels/PropertiesPanel.h"
#include "views/toolbar/ToolbarModeSwitch.h"
#include "views/viewport/Viewport.h"
#include "views/widgets/AnimatedButton.h"
#include "views/widgets/PanelNumberField.h"
#include "views/widgets/PanelTextButton.h"
#include "render/ImageTestSupport.h"

namespace rigwell {
namespace {

using rigwell::testing::waitUntil;

struct Keyed {
    double rotation, x, y;
};
// "walk" turns the leg 25 degrees at frame 0 and -40 at 12; "run" 60 and 10.
const std::map<int, Keyed> kWalk = {{0, {25, 10, 0}}, {12, {-40, -30, 20}}};
// Every value differs from walk's at the same frame, so a pose left over from the other animation
// cannot pass for this one.
const std::map<int, Keyed> kRun = {{0, {60, 0, 15}}, {12, {10, 5, -5}}};

// Builds one rotate and one translate track for the leg, with a key in both at each frame of
// `keys`. Scale gets no track, and the test later expects K to add one.
Animation animationOf(const char* name, BoneId leg, const std::map<int, Keyed>& keys) {
    Animation a;
    a.name = name;
    a.duration = 24;
    TrackKeys rotate, translate;
    for (const auto& [frame, k] : keys) {
        Key r, t;
        r.value.numbers = {k.rotation};
        t.value.numbers = {k.x, k.y};
        rotate.emplace(frame, r);
        translate.emplace(frame, t);
    }
    a.tracks.set({TrackKind::BoneRotate, leg}, rotate);
    a.tracks.set({TrackKind::BoneTranslate, leg}, translate);
    return a;
}

// Declared ahead because Way's function takes the fixture, while the fixture takes Way as its
// parameter.
class AnimateModeEntry;

struct Way {
    // Also becomes the end of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Brings the editor, in setup mode on "walk", into animate mode at `frame`.
    std::function<void(AnimateModeEntry&, int frame)> enter;
    // Must have keys at frames 0 and 12, which the test looks up with at().
    const std::map<int, Keyed>* shown;  // the animation shown afterwards
};

class AnimateModeEntry : public rigwell::testing::EditorWindowTest, public ::testing::WithParamInterface<Way> {
public:
    // Leaves the editor in the state that each Way starts from: one selected bone, a saved setup
    // pose and both animations, with walk at index 0. The window has to be active first, since key
    // presses reach shortcuts only in an active window.
    AnimateModeEntry() {
        window.resize(1600, 1000);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        Bone bone;
        bone.name = "leg";
        bone.length = 100;
        leg = s().skeleton.addBone(bone).id;
        s().skeleton.saveSetupPose();
        s().animation.setAnimations({animationOf("walk", leg, kWalk), animationOf("run", leg, kRun)}, 0);
        s().editor.selectBone(leg);
    }

    Stores& s() { return window.stores(); }
    MainWindow& win() { return window; }
    // Goes to the native window rather than to one widget, so the key takes the same path through
    // shortcuts and focus as a real one.
    void press(Qt::Key key) { QTest::keyClick(window.windowHandle(), key); }

    PanelNumberField* field(BoneNumberField which) {
        return window.findChild<PropertiesPanel*>()->numberField(which);
    }

    // Whether the viewport draws the leg's shape along `degrees` from its joint.
    bool viewportShowsLegAlong(double degrees) {
        // Samples one pixel 60 units from the joint, well inside the leg's length of 100. The
        // joint comes from the pose itself, so this judges only the direction; the test compares x
        // and y separately.
        auto* viewport = window.findChild<Viewport*>();
        viewport->repaint();
        const QImage image = viewport->grab().toImage();
        const Bone& posed = *s().pose.findBone(leg);
        const double a = degrees * std::numbers::pi / 180;
        const SurfaceSize surface{static_cast<double>(viewport->width()), static_cast<double>(viewport->height())};
        const Point at = s().camera.worldToScreen(posed._wx + 60 * std::cos(a), posed._wy + 60 * std::sin(a), surface);
        const double dpr = image.devicePixelRatio();
        // The image is in device pixels and the point in logical ones: at a ratio of 2, point
        // (300, 200) is read at pixel (600, 400).
        const QColor pixel = image.pixelColor(static_cast<int>(at.x * dpr), static_cast<int>(at.y * dpr));
        // The selected violet over the dark backdrop; grid lines are grey.
        return pixel.blue() > 90 && pixel.blue() > pixel.red() + 30;
    }

    QTemporaryDir dir;
    BoneId leg = 0;
};

TEST_P(AnimateModeEntry, ShowsAndKeysTheKeyedPoseAtOnce) {
    const Way& way = GetParam();
    // Both frames run on the same window, so the end of each pass has to restore setup mode, walk
    // and an empty history for the next.
    for (const int frame : {0, 12}) {
        SCOPED_TRACE(std::string(way.name) + " at frame " + std::to_string(frame));
        way.enter(*this, frame);
        ASSERT_EQ(s().editor.state().mode, EditorMode::Animate);
        ASSERT_EQ(s().animation.state().frame, frame);
        const Keyed expected = way.shown->at(frame);

        const Bone& posed = *s().pose.findBone(leg);
        EXPECT_DOUBLE_EQ(posed.rotation, expected.rotation);
        EXPECT_DOUBLE_EQ(posed.x, expected.x);
        EXPECT_DOUBLE_EQ(posed.y, expected.y);
        EXPECT_DOUBLE_EQ(field(BoneNumberField::Rotation)->storedValue(), expected.rotation) << "Properties";
        EXPECT_DOUBLE_EQ(field(BoneNumberField::X)->storedValue(), expected.x) << "Properties";
        EXPECT_DOUBLE_EQ(field(BoneNumberField::Y)->storedValue(), expected.y) << "Properties";
        EXPECT_TRUE(viewportShowsLegAlong(expected.rotation)) << "the viewport draws the keyed turn";
        // Shows that the pixel test can fail: for walk at frame 0 the leg lies along 25 degrees,
        // and the point along 115 must not look violet.
        EXPECT_FALSE(viewportShowsLegAlong(expected.rotation + 90)) << "and nothing where the leg is not";

        // K writes the pose shown: the keys there stay as they were (the
        // properties not keyed yet get keys of their own, holding what shows).
        const Tracks before = s().animation.state().tracks;
        press(Qt::Key_K);
        const Tracks& after = s().animation.state().tracks;
        EXPECT_GT(after.size(), before.size()) << "K keyed the bone";
        for (const auto& [track, keys] : before.entries()) {
            const TrackKeys* now = after.find(track);
            ASSERT_NE(now, nullptr);
            EXPECT_TRUE(jsonEqual(track.kind, *now, *keys)) << "K changed a key of kind " << static_cast<int>(track.kind);
        }
        const TrackKeys* scale = after.find({TrackKind::BoneScale, leg});
        ASSERT_NE(scale, nullptr);
        // The leg was made without setting a scale and no track changes it, so the new key holds
        // the plain scale of 1.
        EXPECT_EQ(scale->at(frame).value[0], 1);
        EXPECT_DOUBLE_EQ(s().pose.findBone(leg)->rotation, expected.rotation);

        // Undone, K leaves the keys as they were; back to setup mode on "walk".
        QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(s().animation.state().tracks == before);
        press(Qt::Key_W);
        // Needed after the way that ends on run; the other ways stay on walk.
        if (s().animation.state().current != 0) switchAnimation(s(), 0);
        // Keeps the next pass's undo from reaching back into this one.
        s().history.clearHistory();
    }
}

// Sets the frame while still in setup mode, so entering is the last step and the right pose cannot
// come from a later frame change. `then` runs before this returns, so callers may capture locals
// by reference.
void setFrameThen(AnimateModeEntry& t, int frame, const std::function<void()>& then) {
    t.s().animation.setFrame(frame);
    then();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AnimateModeEntry,
    ::testing::Values(
        Way{"E", [](AnimateModeEntry& t, int f) { setFrameThen(t, f, [&] { t.press(Qt::Key_E); }); }, &kWalk},
        Way{"modeButton",
            [](AnimateModeEntry& t, int f) {
                setFrameThen(t, f, [&] {
                    auto* modes = t.win().findChild<ToolbarModeSwitch*>();
                    QTest::mouseClick(modes->animateButton(), Qt::LeftButton);
                });
            },
            &kWalk},
        Way{"afterW",
            [](AnimateModeEntry& t, int f) {
                t.press(Qt::Key_E);
                // Frame 5 has no key and lies between the two tested frames, so a pose kept from
                // this first visit would show up as wrong values.
                t.s().animation.setFrame(5);
                t.press(Qt::Key_W);
                setFrameThen(t, f, [&] { t.press(Qt::Key_E); });
            },
            &kWalk},
        Way{"afterOpening",
            [](AnimateModeEntry& t, int f) {
                const QString path = t.dir.filePath("walk.json");
                {
                    // The inner scope closes the file, which writes out its buffer before the
                    // project is opened from it.
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(QByteArray::fromStdString(projectText(t.s())));
                }
                // Without this, the second pass would find the path already set by the first
                // opening, and the wait below would end before the project was read again.
                t.s().editor.setCurrentProjectPath(std::nullopt);
                t.win().startUp(path.toStdString());
                ASSERT_TRUE(waitUntil([&] { return t.s().editor.state().currentProjectPath == path.toStdString(); }));
                // The bones now come from the file, so the id is taken afresh before it is used to
                // select and look up the leg.
                t.leg = t.s().skeleton.state().bones.front().id;
                t.s().editor.selectBone(t.leg);
                setFrameThen(t, f, [&] { t.press(Qt::Key_E); });
            },
            &kWalk},
        Way{"afterSwitchingAnimations",
            [](AnimateModeEntry& t, int f) {
                t.press(Qt::Key_E);
                switchAnimation(t.s(), 1);
                t.s().editor.selectBone(t.leg);
                // Steps from frame 0, where the switch is expected to leave the playhead: 12 takes
                // twelve presses, while 0 takes none, so there the switch alone must show run's
                // pose.
                for (int i = 0; i < f; ++i) t.press(Qt::Key_Right);
            },
            &kRun}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rigwell

namespace rigwell {
namespace {

// A swap chosen in the slots panel in animate mode shows at once, and stays
// through scrubbing and the arrow keys.
class SwapShows : public rigwell::testing::EditorWindowTest {
protected:
    SwapShows() {
        window.resize(1600, 1000);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    Stores& s() { return window.stores(); }

    // The colour the viewport shows at the world origin.
    QColor atOrigin() {
        auto* viewport = window.findChild<Viewport*>();
        viewport->repaint();
        const QImage image = viewport->grab().toImage();
        const SurfaceSize surface{static_cast<double>(viewport->width()), static_cast<double>(viewport->height())};
        const Point at = s().camera.worldToScreen(0, 0, surface);
        const double dpr = image.devicePixelRatio();
        return image.pixelColor(static_cast<int>(at.x * dpr), static_cast<int>(at.y * dpr));
    }
    bool shows(const QColor& colour) {
        // Polls, as the picture may not be decoded at the first paint. The margin of 40 per
        // channel cannot confuse the test's two colours, whose reds are 40 and 230 and greens 200
        // and 60.
        return waitUntil([&] {
            const QColor c = atOrigin();
            return std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                   std::abs(c.blue() - colour.blue()) < 40;
        });
    }
};

TEST_F(SwapShows, ASwapChosenInAnimateModeShowsAtOnce) {
    Bone bone;
    bone.name = "head";
    bone.length = 0;
    const BoneId head = s().skeleton.addBone(bone).id;
    const SlotId eye = s().slots.addSlot(head, "eye").id;
    const QColor openColour(40, 200, 60), shutColour(230, 60, 40);
    for (const auto& [name, colour] : {std::pair{"open", openColour}, {"shut", shutColour}}) {
        Attachment a;
        a.name = name;
        a.imagePath = std::string(name) + ".png";
        // A solid picture gives the same colour wherever inside it the origin falls.
        a.imageData = rigwell::testing::pngDataUrl(rigwell::testing::solidImage(80, 80, colour));
        a.width = 80;
        a.height = 80;
        s().slots.addAttachment(eye, a);
    }
    // Set before the setup pose is saved, so that "open" is what shows wherever no swap applies.
    s().slots.setSlotAttachment(eye, std::string("open"));
    s().skeleton.saveSetupPose();
    // Joint markers are drawn over the attachments and would cover the sampled point.
    s().editor.setShowBoneIndicators(false);
    s().editor.selectBone(head);
    QTest::keyClick(window.windowHandle(), Qt::Key_E);
    s().animation.setFrame(12);
    // Confirms the starting picture, so that the later change of colour can only come from the
    // click.
    ASSERT_TRUE(shows(openColour));

    PanelTextButton* shut = nullptr;
    // Searches the whole window by label, passing over hidden buttons, which could not be clicked.
    for (auto* button : window.findChildren<PanelTextButton*>())
        if (button->text() == "shut" && button->isVisible()) shut = button;
    ASSERT_NE(shut, nullptr);
    QTest::mouseClick(shut, Qt::LeftButton);
    // Checked without waiting: the pose must already hold the swap when the click returns, while
    // the drawing below may take a few paints.
    EXPECT_EQ(s().pose.findSlot(eye)->attachmentName, std::optional<std::string>("shut"));
    EXPECT_TRUE(shows(shutColour)) << "the swap shows at once";

    // Through the arrow keys and a scrub, the swap holds from frame 12 on.
    QTest::keyClick(window.windowHandle(), Qt::Key_Left);
    EXPECT_TRUE(shows(openColour)) << "before the swap";
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    EXPECT_TRUE(shows(shutColour));
    // Frame 20 lies past the swap, which must hold there; going back to 12 then reaches the swap's
    // own frame from the other side.
    s().animation.setFrame(20);
    EXPECT_TRUE(shows(shutColour));
    s().animation.setFrame(12);
    EXPECT_TRUE(shows(shutColour));
}

}  // namespace
}  // namespace rigwell
