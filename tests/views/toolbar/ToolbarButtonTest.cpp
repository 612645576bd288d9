/*
 * Drives animated buttons with a simulated pointer and compares the look they show with the look
 * they are heading for. A test adds buttons to the fixture's window, calls show, changes their
 * state or moves the pointer, then waits until shown and target agree. Checks before that wait
 * catch a jump without transition, checks after it a wrong end state. The last test reads drawn
 * pixels, so it rests on the border, padding and icon sizes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include "views/widgets/AnimatedButton.h"
#include "views/widgets/Theme.h"
#include "support/DeferredScriptedDesktop.h"

namespace {

using namespace rigwell;
using rigwell::testing::waitUntil;

const QColor kNone(0, 0, 0, 0);

// Buttons in a shown window, so that the pointer can move over them.
class ButtonTest : public ::testing::Test {
protected:
    ButtonTest() {
        // The layout installs itself on the window, which then owns it; add reaches it through
        // window.layout().
        new QHBoxLayout(&window);
        window.resize(400, 60);
    }

    AnimatedButton* add(ButtonKind kind, const QString& label, const QString& icon = {}) {
        // The window is the parent and deletes the button, so the tests hold plain pointers and
        // free nothing.
        auto* button = new AnimatedButton(kind, label, icon, &window);
        window.layout()->addWidget(button);
        return button;
    }

    void show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseMove(&window, QPoint(399, 59));  // start away from every button
    }

    static bool settled(const AnimatedButton* b) {
        // qFuzzyCompare is relative and needs values away from 0; the opacities expected here are
        // 1.0 and 0.4.
        return b->shownLook() == b->targetLook() && qFuzzyCompare(b->shownOpacity(), b->targetOpacity());
    }

    QWidget window;
};

TEST_F(ButtonTest, PlainButtonMovesToItsHoverLookOverTheTransition) {
    AnimatedButton* plain = add(ButtonKind::Plain, "Key", "diamond-filled");
    show();
    const ButtonLook rest{kNone, kNone, theme::textDim, kNone};
    ASSERT_EQ(plain->shownLook(), rest);

    QTest::mouseMove(plain, plain->rect().center());
    const ButtonLook hover{theme::panel2, theme::border, theme::text, kNone};
    ASSERT_EQ(plain->targetLook(), hover);
    EXPECT_NE(plain->shownLook(), hover);  // no jump
    QTest::qWait(40);
    EXPECT_NE(plain->shownLook(), hover);
    EXPECT_NE(plain->shownLook(), rest);  // on its way
    ASSERT_TRUE(waitUntil([&] { return settled(plain); }));
    EXPECT_EQ(plain->shownLook(), hover);

    QTest::mouseMove(&window, QPoint(399, 59));
    ASSERT_TRUE(waitUntil([&] { return settled(plain); }));
    EXPECT_EQ(plain->shownLook(), rest);
}

TEST_F(ButtonTest, DisabledButtonsFadeAndOnlyFirstKeyKeepsItsHoverLook) {
    AnimatedButton* plain = add(ButtonKind::Plain, "Mirror H");
    AnimatedButton* firstKey = add(ButtonKind::Plain, "1st Key");
    firstKey->setHoverWhenDisabled(true);
    show();
    plain->setEnabled(false);
    firstKey->setEnabled(false);
    // The event loop has not run since setEnabled, so the fade is still at its start.
    EXPECT_EQ(plain->shownOpacity(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return settled(plain) && settled(firstKey); }));
    EXPECT_DOUBLE_EQ(plain->shownOpacity(), 0.4);

    QTest::mouseMove(plain, plain->rect().center());
    QTest::qWait(10);
    EXPECT_EQ(plain->targetLook().text, theme::textDim);
    QTest::mouseMove(firstKey, firstKey->rect().center());
    // Being hovered is part of the condition because the button has already settled in its resting
    // look, and settled alone could end the wait before the pointer arrives.
    ASSERT_TRUE(waitUntil([&] { return firstKey->isHovered() && settled(firstKey); }));
    EXPECT_EQ(firstKey->shownLook().background, theme::panel2);
    EXPECT_EQ(firstKey->shownLook().text, theme::text);
    EXPECT_DOUBLE_EQ(firstKey->shownOpacity(), 0.4);
}

TEST_F(ButtonTest, CurrentToolAndModeLooks) {
    AnimatedButton* tool = add(ButtonKind::Tool, "Pose", "pointer");
    AnimatedButton* mode = add(ButtonKind::Mode, "ANIMATE");
    show();
    tool->setCurrent(true);
    mode->setCurrent(true);
    QTest::mouseMove(tool, tool->rect().center());  // the pointer does not override "current"
    ASSERT_TRUE(waitUntil([&] { return settled(tool) && settled(mode); }));
    EXPECT_EQ(tool->shownLook(), (ButtonLook{theme::accent, theme::accent, theme::white, kNone}));
    EXPECT_EQ(mode->shownLook(), (ButtonLook{theme::accent, kNone, theme::white, QColor(255, 255, 255, 20)}));

    // Current has to go off first, since it wins over the pointer and would hide the hover look.
    mode->setCurrent(false);
    QTest::mouseMove(mode, mode->rect().center());
    ASSERT_TRUE(waitUntil([&] { return settled(mode); }));
    EXPECT_EQ(mode->shownLook(), (ButtonLook{theme::panel, kNone, theme::text, kNone}));
    EXPECT_GE(mode->width(), 84);
}

TEST_F(ButtonTest, IconsAreDrawnInTheTextColour) {
    AnimatedButton* key = add(ButtonKind::Plain, "Key", "diamond-filled");
    AnimatedButton* tool = add(ButtonKind::Tool, "Bone", "bone");
    tool->setCurrent(true);
    show();
    ASSERT_TRUE(waitUntil([&] { return settled(key) && settled(tool); }));

    // The filled diamond's centre: 1 px border and 12 px padding, then the 14 px icon.
    const QImage keyImage = key->grab().toImage();
    // This gives x 20; the icon covers columns 13 to 26.
    const QPoint centre(1 + 12 + 7, key->height() / 2);
    EXPECT_EQ(keyImage.pixelColor(centre).rgb(), theme::textDim.rgb());

    // A line drawing shows only the text colour and the background under it.
    const QImage toolImage = tool->grab().toImage();
    int iconPixels = 0;
    for (int y = 0; y < toolImage.height(); ++y) {
        // Only the icon's columns are scanned, so that the label to the right cannot add to the
        // count.
        for (int x = 13; x < 13 + 14; ++x) {
            const QColor pixel = toolImage.pixelColor(x, y);
            // The edge of a stroke blends accent with white, so its blue cannot fall below
            // accent's own by more than rounding, hence the 1.
            if (pixel.red() > 200) ++iconPixels;  // mostly covered by the white stroke
            else EXPECT_GE(pixel.blue(), theme::accent.blue() - 1) << x << "," << y;  // accent towards white
        }
    }
    EXPECT_GT(iconPixels, 10);
}

}  // namespace
