/*
 * Drives a real properties panel in a shown window with simulated keys, then reads the outcome
 * back from the stores and from the panel's own fields. The fixture builds a chain of three bones
 * through the skeleton store, and each test picks bones through the editor store before it looks
 * at the panel. Edits travel from a field into the skeleton, or into the animation's tracks in
 * animate mode, and the pose store shows the combined result. Tests that count undo steps clear
 * the history first, so the count covers just their own edits.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "model/Stores.h"
#include "support/TestBones.h"
#include "views/panels/PanelHeader.h"
#include "views/panels/PropertiesPanel.h"
#include "views/timeline/TimelineRows.h"
#include "views/widgets/PanelNumberField.h"

namespace {

using namespace rigwell;

// The panel's inheritance choice and shear fields, over a parent stretched
// unevenly and turned, with a child and a grandchild.
class PropertiesPanelTransform : public ::testing::Test {
protected:
    // window and stores are declared before panel, so both are already built when this initializer
    // uses them. The window is the panel's parent and therefore owns it.
    PropertiesPanelTransform() : panel(new PropertiesPanel(stores, &window)) {
        window.resize(250, 800);
        panel->setGeometry(0, 0, 250, 800);
        window.show();
        // Widgets gain and lose focus just in an active window, and typeInto() relies on a loss of
        // focus to end an edit.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));

        // Each bone needs the id of the one before it, so the order is fixed. The 2 by 0.5 stretch
        // acts along axes that the child, turned by 20, does not share, which makes the
        // inheritance modes give different results.
        parent = add("torso", std::nullopt, 10, 20, 30, 2, 0.5);
        child = add("arm", parent, 40, 10, 20, 1, 1);
        grandchild = add("hand", child, 30, -5, -15, 1.5, 1);
    }

    // Length and inheritance as a plain bone's: the Rigwell rule.
    BoneId add(const std::string& name, std::optional<BoneId> parentId, double x, double y, double rotation,
               double scaleX, double scaleY) {
        // Bone{}.length takes the default length from the model instead of repeating a number
        // here.
        return rigwell::testing::addBone(stores, name.c_str(), parentId, x, y, rotation, Bone{}.length, Inherit::Rigwell,
                                         scaleX, scaleY);
    }

    QStringList choices() const {
        QStringList out;
        for (int i = 0; i < panel->inheritField()->count(); ++i) out << panel->inheritField()->itemText(i);
        return out;
    }

    void select(const std::vector<BoneId>& ids) {
        // front() needs at least one id. selectBone() has to drop the previous selection:
        // otherwise the toggles below would switch off bones still selected from the case before.
        stores.editor.selectBone(ids.front());
        for (std::size_t i = 1; i < ids.size(); ++i) stores.editor.toggleBoneSelection(ids[i]);
    }

    void setInherit(BoneId id, Inherit mode) {
        // The patch sets nothing but the mode, so the bone's offset, rotation and scale stay as
        // they were and its world pose may move.
        BonePatch patch;
        patch.inherit = mode;
        stores.skeleton.updateBone(id, patch);
    }

    // Picks the entry below the current one with the keyboard, as a user does.
    void chooseNextMode() {
        panel->inheritField()->setFocus();
        // A key press acts like a user's choice, whereas setting the index from code would not
        // emit the combo box's activated signal.
        QTest::keyClick(panel->inheritField(), Qt::Key_Down);
    }

    void typeInto(QWidget* field, const QString& typed) {
        field->setFocus();
        // Select all and Backspace empty the field first, so the typed text replaces the old
        // number instead of joining it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        // Moving the focus to the header ends the edit without pressing Return.
        panel->header()->setFocus(Qt::OtherFocusReason);
    }

    // Returned by value, so a copy taken before an edit can be compared with the pose after it.
    std::vector<WorldMatrix> worldNow() const { return stores.pose.pose().world; }

    QWidget window;
    Stores stores;
    PropertiesPanel* panel;
    BoneId parent = 0, child = 0, grandchild = 0;
};

TEST_F(PropertiesPanelTransform, TheChoiceNamesEveryModeAndShowsBlankForAMixedSelection) {
    EXPECT_EQ(choices(), (QStringList{"Rigwell (offset scaled by parent)", "Normal", "Only translation",
                                      "No rotation or reflection", "No scale", "No scale or reflection"}));
    const QStringList rows = panel->rowLabels();
    EXPECT_TRUE(rows.contains("Shear X") && rows.contains("Shear Y") && rows.contains("Inherit"));
    EXPECT_EQ(rows.indexOf("Shear X"), rows.indexOf("Scale Y") + 1);

    // modes lists what to set on top of a skeleton where all three bones use Rigwell; an empty
    // shown stands for a blank choice.
    struct Case {
        std::vector<BoneId> selected;
        std::vector<std::pair<BoneId, Inherit>> modes;
        QString shown;
    };
    // Two bones both on Normal show "Normal", while Normal beside OnlyTranslation shows blank. The
    // last case selects the grandchild first, so the answer must not depend on which bone leads
    // the selection.
    const std::vector<Case> cases = {
        {{child}, {}, "Rigwell (offset scaled by parent)"},
        {{child}, {{child, Inherit::NoScaleOrReflection}}, "No scale or reflection"},
        {{child, grandchild}, {{child, Inherit::Normal}, {grandchild, Inherit::Normal}}, "Normal"},
        {{child, grandchild}, {{child, Inherit::Normal}, {grandchild, Inherit::OnlyTranslation}}, ""},
        {{grandchild, child}, {{child, Inherit::Rigwell}, {grandchild, Inherit::NoScale}}, ""},
    };
    for (const Case& c : cases) {
        // Modes left by the previous case would leak into this one without the reset.
        for (const BoneId id : {parent, child, grandchild}) setInherit(id, Inherit::Rigwell);
        for (const auto& [id, mode] : c.modes) setInherit(id, mode);
        select(c.selected);
        EXPECT_EQ(panel->inheritField()->currentText(), c.shown) << c.shown.toStdString();
        // Index -1 means no entry is chosen at all, which the text alone could not tell from an
        // entry with an empty name.
        EXPECT_EQ(panel->inheritField()->currentIndex() == -1, c.shown.isEmpty());
    }
}

TEST_F(PropertiesPanelTransform, ChoosingAModeIsOneUndoStepForTheSelectionAndKeepsTheWorldPose) {
    select({child, grandchild});
    // Adding the bones may have left steps behind; from here the size of the past is the number of
    // edits made by the test.
    stores.history.clearHistory();
    const std::vector<WorldMatrix> before = worldNow();

    chooseNextMode();  // "Normal"
    EXPECT_EQ(panel->inheritField()->currentText(), QStringLiteral("Normal"));
    EXPECT_EQ(stores.skeleton.findBone(child)->inherit, Inherit::Normal);
    EXPECT_EQ(stores.skeleton.findBone(grandchild)->inherit, Inherit::Normal);
    // The parent is not selected, so its mode must stay although its children change.
    EXPECT_EQ(stores.skeleton.findBone(parent)->inherit, Inherit::Rigwell);
    EXPECT_EQ(stores.history.state().past.size(), 1u);

    // Under the unevenly stretched parent every bone stays where it was drawn.
    const std::vector<WorldMatrix> after = worldNow();
    // The loop indexes both lists with the same i, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-6) << "bone " << i;
        EXPECT_NEAR(after[i].y, before[i].y, 1e-6) << "bone " << i;
        EXPECT_NEAR(after[i].a, before[i].a, 1e-6) << "bone " << i;
        EXPECT_NEAR(after[i].b, before[i].b, 1e-6) << "bone " << i;
        EXPECT_NEAR(after[i].c, before[i].c, 1e-6) << "bone " << i;
        EXPECT_NEAR(after[i].d, before[i].d, 1e-6) << "bone " << i;
    }

    // One undo must bring back both bones and the panel's text, and leave nothing further to undo.
    stores.history.undo();
    EXPECT_EQ(stores.skeleton.findBone(child)->inherit, Inherit::Rigwell);
    EXPECT_EQ(stores.skeleton.findBone(grandchild)->inherit, Inherit::Rigwell);
    EXPECT_EQ(panel->inheritField()->currentText(), QStringLiteral("Rigwell (offset scaled by parent)"));
    EXPECT_FALSE(stores.history.canUndo());
}

TEST_F(PropertiesPanelTransform, ShearFieldsEditTheSetupAndKeyTheShearTrackInAnimateMode) {
    stores.editor.selectBone(child);
    PanelNumberField* shearX = panel->numberField(BoneNumberField::ShearX);
    PanelNumberField* shearY = panel->numberField(BoneNumberField::ShearY);
    ASSERT_TRUE(shearX && shearY);
    // Clearing here lets the count below show that emptying the field and typing four characters
    // end as a single step.
    stores.history.clearHistory();

    typeInto(shearX, QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(stores.skeleton.findBone(child)->shearX, 12.5);
    EXPECT_EQ(shearX->findChild<QLineEdit*>()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(stores.history.state().past.size(), 1u) << "typing a number is one step";
    EXPECT_TRUE(stores.animation.state().tracks.empty());
    stores.history.undo();
    EXPECT_DOUBLE_EQ(stores.skeleton.findBone(child)->shearX, 0);
    // Redo puts 12.5 back into the setup pose; the key checked further down expects that value on
    // the X axis.
    stores.history.redo();

    stores.editor.setMode(EditorMode::Animate);
    stores.animation.setFrame(10);
    const auto expanded = std::set<BoneId>{child};
    // Counts the shear rows the timeline would list for the current bones, slots and tracks. The
    // comparison adds 1 or 0 per row.
    const auto shearRows = [&] {
        int count = 0;
        for (const TimelineRow& row : timelineRows(stores.skeleton.state().bones, stores.slots.state().slots,
                                                   stores.animation.state().tracks, expanded))
            count += row.kind == TimelineRow::Kind::Property && row.property == TrackKind::BoneShear;
        return count;
    };
    // Expanding the bone is not enough for a row: its shear has no key yet.
    EXPECT_EQ(shearRows(), 0);
    typeInto(shearY, QStringLiteral("-7"));
    const TrackKeys* keys = stores.animation.state().tracks.find({TrackKind::BoneShear, child});
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ(keys->begin()->first, 10);
    // Both axes share one key, X at index 0 and Y at index 1. The setup shear is 12.5 as well, so
    // the key holds the full value and not an offset from the setup, which would be 0.
    EXPECT_DOUBLE_EQ(keys->begin()->second.value[0], 12.5) << "the other axis keyed as shown";
    EXPECT_DOUBLE_EQ(keys->begin()->second.value[1], -7);
    EXPECT_DOUBLE_EQ(stores.skeleton.findBone(child)->shearY, 0) << "the setup pose is left alone";
    // The pose store applies the key at frame 10, so it reads -7 while the skeleton still holds 0.
    EXPECT_DOUBLE_EQ(stores.pose.findBone(child)->shearY, -7);
    EXPECT_EQ(shearRows(), 1) << "the expanded bone shows its shear row";
}

}  // namespace
