/*
 * Checks how the Spine export settings travel through the project file. One helper supplies
 * settings to save, another wraps a JSON value as the spineExport member of a small project text.
 * The first test goes from the stores to text and back and expects equal settings and identical
 * text; the second feeds hand-written values to the reader and checks the defaults and the exact
 * error messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/ProjectFile.h"
#include "model/Stores.h"

using namespace rigwell;

namespace {

SpineExportSettings chosen() {
    SpineExportSettings s;
    s.maxPageSize = 4096;
    s.padding = 0;
    s.powerOfTwo = false;
    s.stripWhitespace = false;
    s.rotate = false;
    s.premultipliedAlpha = true;
    s.scale = 0.5;
    s.format = SpineSkeletonFormat::Both;
    return s;
}

// Pastes the value in as it stands, so it must be valid JSON for a refusal to come from the
// settings and not from the parser.
std::string withSpineExport(const std::string& member) {
    return R"({"version":"1.1","bones":[],"slots":[],"attachments":[],"keyframes":{},"duration":10,"fps":24,)"
           R"("spineExport":)" + member + "}";
}

}  // namespace

TEST(ProjectSpineExport, ChosenSettingsAreSavedLastAndOpenAgain) {
    Stores stores;
    const std::string plain = projectText(stores);
    EXPECT_EQ(plain.find("spineExport"), std::string::npos) << "nothing chosen: nothing written";
    stores.editor.setSpineExportSettings(chosen());
    const std::string text = projectText(stores);
    // The member comes after every other, so the rest of the text is as before.
    const std::size_t at = text.find(",\n  \"spineExport\": {");
    ASSERT_NE(at, std::string::npos) << text;
    // Cutting at the member's comma and closing the object again must give the plain text, which
    // shows that nothing before the member changed.
    EXPECT_EQ(text.substr(0, at) + "\n}", plain);
    EXPECT_NE(text.find(R"("maxPageSize": 4096,
    "padding": 0,
    "powerOfTwo": false,
    "stripWhitespace": false,
    "rotate": false,
    "premultipliedAlpha": true,
    "scale": 0.5,
    "format": "both")"),
              std::string::npos)
        << text;

    auto document = readProjectText(text);
    ASSERT_TRUE(document.ok()) << document.error();
    Stores opened;
    loadProjectDocument(opened, std::move(document).value(), std::nullopt);
    EXPECT_EQ(opened.editor.state().spineExport, chosen());
    EXPECT_EQ(projectText(opened), text);
}

TEST(ProjectSpineExport, MissingMembersTakeTheDefaultsAndWrongOnesAreRefused) {
    // The reader does not know the member "later" and passes over it; format is the one setting
    // given.
    auto partial = readProjectText(withSpineExport(R"({"format":"binary","later":true})"));
    ASSERT_TRUE(partial.ok()) << partial.error();
    SpineExportSettings expected;
    expected.format = SpineSkeletonFormat::Binary;
    EXPECT_EQ(partial.value().spineExport, expected);

    struct Refused {
        const char* member;
        const char* error;
    };
    // A value of the wrong type is reported at its own path, a number out of range at spineExport
    // with the allowed range and the value found.
    for (const Refused& c : std::vector<Refused>{
             {R"({"padding":99})", "spineExport: the padding must be from 0 to 64 pixels, found 99"},
             {R"({"maxPageSize":32})", "spineExport: the largest page size must be from 64 to 16384 pixels, found 32"},
             {R"({"maxPageSize":1024.5})", "spineExport.maxPageSize: expected a whole number"},
             {R"({"scale":0})", "spineExport: the scale must be from 0.01 to 4, found 0"},
             {R"({"scale":"half"})", "spineExport.scale: expected a number"},
             {R"({"rotate":1})", "spineExport.rotate: expected true or false"},
             {R"({"format":"xml"})", R"(spineExport.format: expected "json", "binary" or "both")"},
             {R"([1,2])", "spineExport: expected an object"}}) {
        const auto read = readProjectText(withSpineExport(c.member));
        ASSERT_FALSE(read.ok()) << c.member;
        EXPECT_EQ(read.error(), c.error);
    }
}
