/*
 * Walks one set and one remove of the background through the history, checking the picture in the
 * editor state after each undo and redo.
 */
#include <gtest/gtest.h>

#include "model/Stores.h"
#include "views/toolbar/ToolbarBackground.h"

namespace {

using namespace rigwell;

TEST(ToolbarBackground, SettingAndRemovingTheBackgroundAreUndoSteps) {
    Stores s;
    setBackgroundFromFile(s, "C:\\pics\\sky.png", makeSharedText("data:image/png;base64,AAAA"));
    ASSERT_TRUE(s.editor.state().backgroundImage);
    EXPECT_EQ(*s.editor.state().backgroundImage, "data:image/png;base64,AAAA");
    removeBackground(s);
    EXPECT_FALSE(s.editor.state().backgroundImage);
    removeBackground(s);  // also when there is none: no step
    EXPECT_FALSE(s.editor.state().backgroundImage);
    // The set and the first remove; the first undo therefore brings the picture back and the
    // second returns to before it was set.
    EXPECT_EQ(s.history.state().past.size(), 2u);

    s.history.undo();
    ASSERT_TRUE(s.editor.state().backgroundImage);
    EXPECT_EQ(*s.editor.state().backgroundImage, "data:image/png;base64,AAAA");
    s.history.undo();
    EXPECT_FALSE(s.editor.state().backgroundImage);
    s.history.redo();
    EXPECT_TRUE(s.editor.state().backgroundImage);
}

}  // namespace
