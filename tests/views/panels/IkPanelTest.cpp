// The IK panel in a real window (QTest, offscreen): constraints made from the
// selection, their fields set in setup and animate mode, each an undo step.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <numbers>
#include <string>

#include "model/IkEditing.h"
#include "model/Stores.h"
#include "views/panels/IkPanel.h"
#include "views/panels/PropertiesPanel.h"
#include "views/widgets/PanelNumberField.h"
#include "views/widgets/PanelIconButton.h"

namespace {

using namespace rigwell;

class IkPanelTest : public ::testing::Test {
protected:
    // The panel is built while the skeleton is still empty, so it has to follow the bones added
    // afterwards. The history is cleared last of the model steps, so undo steps in the tests count
    // from zero.
    IkPanelTest() : panel(new IkPanel(stores, &window)) {
        hip = add("hip", std::nullopt);
        thigh = add("thigh", hip);
        shin = add("shin", thigh);
        target = add("target", hip);
        stores.history.clearHistory();
        window.resize(250, 420);
        panel->setGeometry(0, 0, 250, 420);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Every bone but the root sits 50 along x from its parent: hip at 0, thigh at 50, shin at 100.
    // The target hangs on the hip as well and so starts exactly on the thigh.
    BoneId add(const char* name, std::optional<BoneId> parent) {
        Bone b;
        b.name = name;
        b.parentId = parent;
        b.x = parent ? 50 : 0;
        return stores.skeleton.addBone(b).id;
    }

    // Needs at least one constraint, since front() of an empty list is undefined; the tests check
    // the size or the creation first. With several constraints it gives the first.
    const IkConstraint& only() const { return stores.skeleton.state().ikConstraints.front(); }

    // Declared before the window, so the stores are destroyed after it and outlive the panel,
    // which the window deletes as its child.
    Stores stores;
    QWidget window;
    IkPanel* panel;
    BoneId hip = 0, thigh = 0, shin = 0, target = 0;
};

TEST_F(IkPanelTest, PlusMakesAConstraintOfTheSelectionAndSaysWhyWhenItCannot) {
    // One bone is too few, as a constraint needs a bone to move and a target; the message gives
    // the number selected.
    stores.editor.selectBones({shin});
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_TRUE(stores.skeleton.state().ikConstraints.empty());
    EXPECT_TRUE(panel->message().contains("1 selected")) << panel->message().toStdString();

    // Three entries but only two different bones: the repeated shin makes no constraint either.
    stores.editor.selectBones({thigh, shin, shin});
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_TRUE(stores.skeleton.state().ikConstraints.empty());

    // The last bone selected becomes the target. The other two are given child first but stored
    // parent first, and the name comes from the shin, the end of the chain.
    stores.editor.selectBones({shin, thigh, target});
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_EQ(stores.skeleton.state().ikConstraints.size(), 1u);
    EXPECT_EQ(only().bones, (std::vector<BoneId>{thigh, shin}));
    EXPECT_EQ(only().target, target);
    EXPECT_EQ(panel->list()->count(), 1);
    EXPECT_EQ(panel->nameField()->text(), "shin IK");
    EXPECT_TRUE(panel->message().isEmpty());
    stores.history.undo();
    EXPECT_TRUE(stores.skeleton.state().ikConstraints.empty());
    EXPECT_EQ(panel->list()->count(), 0);
}

TEST_F(IkPanelTest, TheFieldsSetTheConstraintInSetupModeAndKeyItInAnimateMode) {
    stores.editor.selectBones({thigh, shin, target});
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_EQ(stores.skeleton.state().ikConstraints.size(), 1u);
    const IkId id = only().id;

    panel->mixField()->setValue(0.4);
    // Entry 1 of the bend list stands for a bend of -1.
    panel->bendField()->setCurrentIndex(1);
    panel->stretchField()->setChecked(true);
    EXPECT_EQ(only().mix, 0.4);
    EXPECT_EQ(only().bend, -1);
    EXPECT_TRUE(only().stretch);
    // Compress acts on one bone only.
    EXPECT_FALSE(panel->compressField()->isEnabled());
    // The number of steps with all three edits made; an undo followed by a redo must come back to
    // it. The undo takes back the stretch alone.
    const std::size_t steps = stores.history.state().past.size();
    stores.history.undo();
    EXPECT_FALSE(only().stretch);
    EXPECT_FALSE(panel->stretchField()->isChecked());
    stores.history.redo();
    EXPECT_EQ(stores.history.state().past.size(), steps);

    panel->nameField()->setText("left leg");
    QTest::keyClick(panel->nameField(), Qt::Key_Return);
    EXPECT_EQ(only().name, "left leg");

    stores.editor.setMode(EditorMode::Animate);
    stores.animation.setFrame(5);
    // The same field as before, but in animate mode the value goes into a key at frame 5 and
    // leaves the constraint's own 0.4 alone.
    panel->mixField()->setValue(0.9);
    const TrackKeys* keys = stores.animation.state().tracks.find({TrackKind::IkConstraint, id});
    ASSERT_NE(keys, nullptr);
    ASSERT_TRUE(keys->contains(5));
    EXPECT_EQ(keys->at(5).value[0], 0.9);
    EXPECT_EQ(keys->at(5).value[2], -1);  // the other values keyed as they stand
    EXPECT_EQ(only().mix, 0.4);          // the setup value stays
    EXPECT_EQ(panel->mixField()->value(), 0.9);
    stores.animation.setFrame(0);
    // Before its first key the constraint has its own values.
    EXPECT_EQ(panel->mixField()->value(), 0.4);
}

TEST_F(IkPanelTest, UpDownAndDeleteChangeTheOrder) {
    stores.editor.selectBones({thigh, shin, target});
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    // The second constraint starts at index 1 and is the chosen one, so Up moves it to index 0 and
    // Delete, with the choice unchanged, removes it and not the other.
    stores.editor.selectBones({shin, target});
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_EQ(stores.skeleton.state().ikConstraints.size(), 2u);
    const IkId second = stores.skeleton.state().ikConstraints[1].id;
    ASSERT_EQ(panel->chosen(), second);
    QTest::mouseClick(panel->upButton(), Qt::LeftButton);
    EXPECT_EQ(stores.skeleton.state().ikConstraints[0].id, second);
    QTest::mouseClick(panel->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(stores.skeleton.state().ikConstraints.size(), 1u);
    EXPECT_NE(stores.skeleton.state().ikConstraints[0].id, second);
    // The deleted constraint returns to index 0, where it was, not to the end of the list.
    stores.history.undo();
    EXPECT_EQ(stores.skeleton.state().ikConstraints[0].id, second);
}

TEST_F(IkPanelTest, PropertiesShowsTheSolvedValuesReadOnlyWhileTheConstraintFullyDrivesTheBone) {
    // On the stack although it has a parent: it is destroyed when the test body ends, before the
    // fixture's window, and leaves the window's children then.
    PropertiesPanel properties(stores, &window);
    properties.setGeometry(0, 0, 250, 400);
    // Left where it was, the target would lie on the thigh itself and give no direction to aim in.
    BonePatch away;
    away.x = 20;
    away.y = 70;
    stores.skeleton.updateBone(target, away);
    ASSERT_TRUE(createIkConstraint(stores, {thigh}, target));
    stores.editor.selectBone(thigh);
    PanelNumberField* rotation = properties.numberField(BoneNumberField::Rotation);
    PanelNumberField* scaleX = properties.numberField(BoneNumberField::ScaleX);
    // The thigh at (50, 0) under the hip aims at (20, 70): its rotation is
    // the direction from it to the target.
    const double solved = std::atan2(70.0, 20.0 - 50.0) * 180 / std::numbers::pi;
    // atan2(70, -30) is about 113.2 degrees. The hip has no rotation, so the direction in the
    // world is also the thigh's rotation under it.
    EXPECT_NEAR(rotation->storedValue(), solved, 1e-9);
    EXPECT_NEAR(stores.pose.findBone(thigh)->rotation, solved, 1e-9);
    EXPECT_EQ(stores.skeleton.findBone(thigh)->rotation, 0);  // its own value stays
    EXPECT_TRUE(rotation->isReadOnly());
    EXPECT_FALSE(scaleX->isReadOnly());
    // Empty members leave the constraint's values as they are. With stretch on, the constraint
    // drives the length scale as well, so Scale X becomes read-only too.
    setIkValues(stores, only().id, IkValues{.mix = {}, .softness = {}, .bend = {}, .compress = {}, .stretch = true,
                                           .uniform = {}});
    EXPECT_TRUE(scaleX->isReadOnly());
    // At a mix of 0.5 the bone's own values count again, so both fields can be edited even though
    // stretch is still on.
    setIkValues(stores, only().id, IkValues{.mix = 0.5, .softness = {}, .bend = {}, .compress = {}, .stretch = {},
                                           .uniform = {}});
    EXPECT_FALSE(rotation->isReadOnly());
    EXPECT_FALSE(scaleX->isReadOnly());
}

}  // namespace
