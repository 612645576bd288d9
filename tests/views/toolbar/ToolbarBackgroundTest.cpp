#include <gtest/gtest.h>

#include "model/Stores.h"
#include "views/toolbar/ToolbarBackground.h"

namespace {

using namespace rigwell;

TEST(ToolbarBackground, BackgroundIsSetAndRemovedWithoutAnUndoStep) {
    Stores s;
    setBackgroundFromFile(s.editor, "C:\\pics\\sky.png", makeSharedText("data:image/png;base64,AAAA"));
    ASSERT_TRUE(s.editor.state().backgroundImage);
    EXPECT_EQ(*s.editor.state().backgroundImage, "data:image/png;base64,AAAA");
    removeBackground(s.editor);
    EXPECT_FALSE(s.editor.state().backgroundImage);
    removeBackground(s.editor);  // also when there is none
    EXPECT_FALSE(s.editor.state().backgroundImage);
    EXPECT_TRUE(s.history.state().past.empty());
}

}  // namespace
