// File › Import › Spine Skeleton… with binary skeletons: the dialog offers
// .skel beside .json, a .skel becomes the open document, and a broken one
// is shown with the byte it stopped at while the open document stays as it
// was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "app/SpineImportFlow.h"
#include "host/ScriptedHostTest.h"
#include "io/JsonWriter.h"
#include "io/ProjectFile.h"
#include "io/SpineBinary.h"
#include "model/Stores.h"
#include "support/JsonTree.h"
#include "support/WaitUntil.h"

namespace rigwell {
namespace {

using testing::waitUntil;

// Two bones, the child turning over half a second.
constexpr const char* kSkeleton = R"({
 "skeleton": {"spine": "4.1.17"},
 "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 30, "x": 4, "rotation": 20}],
 "animations": {"wave": {"bones": {"arm": {"rotate": [{"value": 0}, {"time": 0.5, "value": 60}]}}}}
})";

class SpineBinaryImportFlowTest : public testing::ScriptedHostTest {
protected:
    // Runs the import on `file` and waits for its one status line.
    std::string importFile(const std::string& file) {
        // The answer is queued before the flow starts, so the open dialog already has its file
        // when the flow asks for one.
        desktop->openAnswers.push_back({file});
        std::string line;
        importSpineSkeletonFlow(stores, *host, [&](const std::string& text) { line = text; });
        // An empty line stands for "not finished yet", so the wait ends at the first status text
        // that is not empty, for a success as for a refusal.
        EXPECT_TRUE(waitUntil([&] { return !line.empty(); }));
        return line;
    }

    // The binary bytes of kSkeleton, made by the encoder from the JSON text. If encoding fails,
    // the test is marked as failed and gets an empty string, since value() is read only on
    // success.
    std::string skel() {
        auto bytes = encodeSpineBinary(testing::jsonTree(nlohmann::ordered_json::parse(kSkeleton)));
        EXPECT_TRUE(bytes.ok()) << bytes.error();
        return bytes.ok() ? bytes.value() : std::string();
    }

    Stores stores;
};

TEST_F(SpineBinaryImportFlowTest, ASkelIsOfferedAndBecomesTheOpenDocument) {
    const std::string file = path("arm.skel");
    const std::string bytes = skel();
    // The size is passed along because binary data may hold zero bytes; from the pointer alone
    // QByteArray would stop at the first one.
    putFile(file, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const std::string line = importFile(file);
    // rfind with position 0 matches at the start only, so this is a "begins with" test; what
    // follows the path is left open.
    EXPECT_EQ(line.rfind("Imported " + file, 0), 0u) << line;
    ASSERT_EQ(log.openDialogs.size(), 1u);
    ASSERT_EQ(log.openDialogs[0].filters.size(), 1u);
    EXPECT_EQ(log.openDialogs[0].filters[0], (FileFilter{"Spine Skeleton", {"json", "skel"}}));
    const auto& bones = stores.skeleton.state().bones;
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(bones[1].name, "arm");
    EXPECT_DOUBLE_EQ(bones[1].x, 4);
    EXPECT_DOUBLE_EQ(bones[1].rotation, -20);  // the editor's angles turn clockwise
    ASSERT_EQ(stores.animation.state().animations.size(), 1u);
    EXPECT_EQ(stores.animation.state().animations[0].name, "wave");
}

TEST_F(SpineBinaryImportFlowTest, ABrokenSkelIsShownWithItsByteAndTheOpenDocumentStaysAsItWas) {
    // With a bone in the document, an import that clears or replaces it before failing shows up in
    // the project text.
    stores.skeleton.addBone(Bone{});
    const std::string before = projectText(stores);
    const std::string bytes = skel();
    struct Case {
        const char* label;
        std::string content;
        const char* shown;
    };
    std::string oldVersion = bytes;
    // The version string starts at byte 8: a length byte, which counts one more than the
    // characters, then the text. Both "4.1.17" and "3.8.99" have six characters, so seven bytes
    // replace seven and the rest keeps its place. The length byte is a literal of its own because
    // a hex escape would take the 3 after it as another digit.
    oldVersion.replace(8, 7, std::string("\x07") + "3.8.99");
    const Case cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 3), " at byte "},
        {"of Spine 3.8", oldVersion, " at byte 8: the skeleton is for Spine 3.8.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = path("arm.skel");
        putFile(file, QByteArray(c.content.data(), static_cast<qsizetype>(c.content.size())));
        // The fixture's log lasts for the whole test, and each round expects exactly one message
        // of its own.
        log.messages.clear();
        ::testing::internal::CaptureStderr();
        const std::string line = importFile(file);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(line, "Spine skeleton not imported");
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(file + c.shown), std::string::npos) << log.messages[0];
        // The whole project is compared as text, so a half-applied import is noticed in whatever
        // part of it the project text holds.
        EXPECT_EQ(projectText(stores), before);
    }
}

}  // namespace
}  // namespace rigwell
