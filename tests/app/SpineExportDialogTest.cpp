/*
 * Checks the dialog that asks for the Spine export settings, first by itself and then through
 * askSpineExportSettings. A dialog built from given settings must show them in its fields and give
 * the same ones back from settings(). Asked through the function, the dialog opens on its own
 * time, so the tests wait until it is visible, work its fields, and accept or reject it. The
 * answer arrives in a callback, and accepted settings also end up in the editor store, where a
 * real change marks the project as modified.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTest>

#include <optional>

#include "app/SpineExportDialog.h"
#include "model/Stores.h"
#include "support/DeferredScriptedDesktop.h"

using namespace rigwell;
using rigwell::testing::waitUntil;

namespace {

// Because no field holds its default, a dialog that ignored one of the given values would show the
// wrong one here.
SpineExportSettings unusual() {
    SpineExportSettings s;
    s.maxPageSize = 1024;
    s.padding = 5;
    s.powerOfTwo = false;
    s.stripWhitespace = false;
    s.rotate = false;
    s.premultipliedAlpha = true;
    s.scale = 0.5;
    s.format = SpineSkeletonFormat::Both;
    return s;
}

// Finds the settings dialog on screen, or null while there is none, which makes it usable as a
// wait condition. The visibility test passes over a dialog that is closed but not yet deleted.
SpineExportDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<SpineExportDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

// Each setting shown and read back through its own field: the defaults, and
// a choice that differs from them in every field.
TEST(SpineExportDialog, ShowsTheRememberedSettingsAndReadsTheFields) {
    for (const SpineExportSettings& given : {SpineExportSettings{}, unusual()}) {
        SpineExportDialog dialog(given);
        EXPECT_EQ(dialog.maxPageField()->value(), given.maxPageSize);
        EXPECT_EQ(dialog.paddingField()->value(), given.padding);
        EXPECT_EQ(dialog.powerOfTwoBox()->isChecked(), given.powerOfTwo);
        EXPECT_EQ(dialog.stripBox()->isChecked(), given.stripWhitespace);
        EXPECT_EQ(dialog.rotateBox()->isChecked(), given.rotate);
        EXPECT_EQ(dialog.premultipliedBox()->isChecked(), given.premultipliedAlpha);
        EXPECT_DOUBLE_EQ(dialog.scaleField()->value(), given.scale);
        EXPECT_EQ(dialog.settings(), given);
    }
    SpineExportDialog dialog(SpineExportSettings{});
    dialog.maxPageField()->setValue(512);
    // The click goes near the left edge, where the check mark is: a check box reacts on its mark
    // and label, and the middle of a wide one may be empty space.
    QTest::mouseClick(dialog.stripBox(), Qt::LeftButton, {}, QPoint(4, dialog.stripBox()->height() / 2));
    dialog.formatBox()->setCurrentIndex(1);
    SpineExportSettings expected;
    expected.maxPageSize = 512;
    expected.stripWhitespace = false;
    expected.format = SpineSkeletonFormat::Binary;
    EXPECT_EQ(dialog.settings(), expected);
    // Out-of-range entries stop at the range the export accepts.
    dialog.maxPageField()->setValue(100000);
    dialog.paddingField()->setValue(-3);
    EXPECT_EQ(checkSpineExportSettings(dialog.settings()), std::nullopt);
}

TEST(SpineExportDialog, AcceptedChoicesAreRememberedByTheProjectCancelledOnesNot) {
    Stores stores;
    // The outer optional tells whether the callback has run, the inner one what it was given: an
    // inner nullopt is a cancelled dialog.
    std::optional<std::optional<SpineExportSettings>> heard;
    askSpineExportSettings(stores, SpineExportSettings{}, [&heard](std::optional<SpineExportSettings> s) { heard = s; });
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    // A field is changed before the cancel, so that a choice leaking into the project would be
    // seen.
    openDialog()->premultipliedBox()->setChecked(true);
    openDialog()->reject();
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(*heard, std::nullopt);
    EXPECT_EQ(stores.editor.state().spineExport, std::nullopt);
    EXPECT_FALSE(stores.changes.isModified());

    // Emptied so that the answer of the previous round cannot pass for the next one.
    heard.reset();
    askSpineExportSettings(stores, unusual(), [&heard](std::optional<SpineExportSettings> s) { heard = s; });
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    // Only the scale is touched; the other expected values must come from the settings the dialog
    // was opened with.
    openDialog()->scaleField()->setValue(0.25);
    openDialog()->accept();
    SpineExportSettings expected = unusual();
    expected.scale = 0.25;
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(*heard, expected);
    EXPECT_EQ(stores.editor.state().spineExport, expected);
    // New choices are unsaved work until the project is saved.
    EXPECT_TRUE(stores.changes.isModified());

    // The same choices once more change nothing.
    stores.changes.markClean();
    heard.reset();
    askSpineExportSettings(stores, expected, [&heard](std::optional<SpineExportSettings> s) { heard = s; });
    ASSERT_TRUE(waitUntil([] { return openDialog() != nullptr; }));
    openDialog()->accept();
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(*heard, expected);
    EXPECT_FALSE(stores.changes.isModified());
}
