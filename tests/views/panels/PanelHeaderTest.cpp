#include <gtest/gtest.h>

#include <QTest>

#include "views/panels/PanelHeader.h"
#include "views/widgets/PanelText.h"

namespace rigwell {
namespace {

// A header cut short names itself in full in its tooltip; one that fits has none.
TEST(PanelHeader, AShortenedTitleShowsItsWholeTextAsATooltip) {
    PanelHeader header(QStringLiteral("Attachment: torso_front_with_shading"));
    header.resize(140, 30);
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    auto* title = header.findChild<PanelText*>();
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->isElided());
    EXPECT_EQ(title->toolTip(), QStringLiteral("Attachment: torso_front_with_shading"));

    header.resize(900, 30);
    QTest::qWait(10);
    EXPECT_FALSE(title->isElided());
    EXPECT_TRUE(title->toolTip().isEmpty());

    header.resize(140, 30);
    header.setTitle(QStringLiteral("Bone: upper_arm_left_outer"));
    QTest::qWait(10);
    EXPECT_EQ(title->toolTip(), QStringLiteral("Bone: upper_arm_left_outer"));
}

}  // namespace
}  // namespace rigwell
