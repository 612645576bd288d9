/*
 * Pins down how readProjectText treats raw text, from JSON grammar to single members. It covers
 * which texts count as JSON, how deep they may nest, in what order faults are reported and where
 * an error is said to be. The tests pass text in and look at either the error or the document,
 * without any stores. Where several faults or repeated names compete, the expected result shows
 * which one wins.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "io/ProjectFile.h"

namespace rigwell {
namespace {

// The outer object is the first level, so the arrays make up levels - 1. nested(256) is one object
// around 255 arrays, exactly at the limit. The argument must be at least 1, because a negative
// count would turn into a huge size.
std::string nested(int levels) {
    return "{\"future\":" + std::string(static_cast<std::size_t>(levels - 1), '[') +
           std::string(static_cast<std::size_t>(levels - 1), ']') + "}";
}

TEST(ProjectReaderText, TakesEveryJsonTextAndNothingElse) {
    // Numbers under an ignored member need only be well formed, whatever their size. The last text
    // is given its length of 5, as the string would otherwise end at its NUL and the bytes after
    // it would not be tested.
    const std::string accepted[] = {
        "{}",
        " \t\r\n{ } \n",
        "\xEF\xBB\xBF{}",  // a byte-order mark before the text
        R"({"future":[true,false,null,-0,0.5e-3,1E+2,-1e-400,123456789012345678901234567890,"\u0000\ud83d\ude00\/"]})",
        R"({"future":[0e3666666666666666666666,-1e-99999999999999999999]})",  // exponents of many digits
        nested(256),
        std::string("{}\0\xFF[", 5),  // a NUL byte ends the text, as it always has here
    };
    for (const auto& text : accepted) {
        auto result = readProjectText(text);
        EXPECT_TRUE(result.ok()) << text.substr(0, 60) << ": " << (result.ok() ? "" : result.error());
    }

    // The text with a NUL between the braces is cut off there, which leaves an object that is
    // never closed.
    const std::string refused[] = {
        "[1,]", "{\"a\":1,}", "{,}", "{\"a\"}", "{\"a\":}", "[1 2]", "{\"a\":1 \"b\":2}", "[01]", "[1.]", "[.5]",
        "[-]", "[+1]", "[1e]", "[0x10]", "[nul]", "[truex]", "[NaN]", "[Infinity]", "{\"a\":[}", "[1]]", "{}x",
        "[\"\\x\"]", "[\"\\uD800\"]", "[\"\\uDC00\"]", "[\"\\u004\"]", std::string("[\"\x01\"]"), "[\"a\"b]", "[1,,2]",
        "{1:2}", "{\"a\\x\":1}", "{\"a\"::1}", "\xEF\xBB{}", "{} x", "[\"open", std::string("{\0}", 3), "[1\f]",
    };
    for (const auto& text : refused) {
        auto result = readProjectText(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error().rfind("parse error", 0), 0u) << text << ": " << result.error();
    }

    // A text that is one value, spaces after it, is JSON: refused only for not being an object.
    for (const char* text : {"true \n", "null\t", "0e3666666666666666666666 "}) {
        auto result = readProjectText(text);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().rfind("the project must be a JSON object", 0), 0u) << text << ": " << result.error();
    }

    // One level over the limit; the same shape with 256 levels is accepted above.
    auto deep = readProjectText(nested(257));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), "the text nests deeper than 256 levels");
}

TEST(ProjectReaderText, ChecksMembersInNameOrderAndARepeatedNameByItsLastValue) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The first text has two faults, and bones is reported although fps comes first, because
    // members are checked in the order of their names. In the same way id is checked before x.
    const Case refused[] = {
        {R"({"fps":"24","bones":5})", "bones: expected an array, found a number"},
        {R"({"bones":[{"x":"a","id":"b"}]})", "bones[0].id: expected a number, found text"},
        {R"({"fps":24,"fps":"24"})", "fps: expected a number, found text"},
        // "10" sorts before "2", as names.
        {R"({"keyframes":{"2":{"x":{}},"10":{"y":[]}}})",
         "keyframes[\"10\"].y: expected a whole frame number as the member name, found \"y\""},
    };
    for (const auto& c : refused) {
        auto result = readProjectText(c.text);
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error(), c.error) << c.text;
    }

    // The first fps has the wrong type but causes no error, since a later value replaces it before
    // the check.
    auto last = readProjectText(R"({"fps":"24","fps":30,"duration":12,"duration":null,"audioName":"a\"b\u00e9"})");
    ASSERT_TRUE(last.ok()) << last.error();
    EXPECT_EQ(last.value().fps, 30);
    EXPECT_FALSE(last.value().duration) << "a null that comes last makes the member missing";
    // The escape for the accented letter becomes two UTF-8 bytes.
    EXPECT_EQ(last.value().audioName, "a\"b\xC3\xA9");
}

TEST(ProjectReaderText, ParseErrorsSayWhereAndWhat) {
    struct Case {
        std::string text;
        const char* error;
    };
    // Lines and columns count from 1, and columns count bytes: in the third text the accented
    // letter takes columns 8 and 9, so the bad byte is at 10. An unclosed string is reported at
    // its opening quote, and a raw tab at the tab itself.
    const Case cases[] = {
        {"{\n  \"name\": \"open", "parse error at line 2, column 11: A string is opened, but never closed."},
        {std::string("{\"a\":\n \"x\ty\"}"), "parse error at line 2, column 4: Within strings, some characters must be escaped, "
                                                "we found unescaped characters"},
        {"{\"a\": \"\xC3\xA9\xFF\"}", "parse error at line 1, column 10: The input is not valid UTF-8"},
        {"{\"x\": -Infinity}", "parse error at line 1, column 7: not a JSON value: -Infinity"},
        {"{\"bones\": [\n  nan]}", "parse error at line 2, column 3: not a JSON value: nan"},
        {"{\"a\": [1,\n tru]}", "parse error at line 2, column 2: not a JSON value: tru"},
        {"{\"a\": --1}", "parse error at line 1, column 7: not a JSON value: --1"},
    };
    for (const auto& c : cases) {
        auto result = readProjectText(c.text);
        ASSERT_FALSE(result.ok()) << c.text;
        // The message is cut to the expected length first, so more text may follow it.
        EXPECT_EQ(result.error().substr(0, std::string_view(c.error).size()), c.error) << c.text;
    }
}

// A number too large for a double is refused by the member that holds it;
// where nothing reads it, it is no fault.
TEST(ProjectReaderText, ANumberTooLargeIsNamedByItsMember) {
    auto refused = readProjectText(R"({"keyframes":{"1":{"1":{"x":-2e999}}}})");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "keyframes[\"1\"][\"1\"].x: expected a number, found -2e999, which is too large");
    // The same kind of number under an unknown member does not stop the rest from being read.
    auto ignored = readProjectText(R"({"future":1e400,"fps":30})");
    ASSERT_TRUE(ignored.ok()) << ignored.error();
    EXPECT_EQ(ignored.value().fps, 30);
}

TEST(ProjectReaderText, AVolumeOutsideZeroToOneIsHeldWithinIt) {
    // Unlike fps, which is refused when out of range, a volume is moved to the nearest end: 1.5
    // becomes 1 and -2 becomes 0.
    for (const auto& [text, volume] : {std::pair{R"({"audioVolume":1.5})", 1.0}, std::pair{R"({"audioVolume":-2})", 0.0},
                                       std::pair{R"({"audioVolume":0.25})", 0.25}}) {
        auto result = readProjectText(text);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().audioVolume, volume) << text;
    }
}

TEST(ProjectReaderText, TakesTheTextOverWithOrWithoutRoomPastItsEnd) {
    // The clip holds 3 << 20, or 3145728, characters after its prefix, so the audio makes up
    // nearly the whole text.
    const std::string clip = "data:audio/wav;base64," + std::string(3 << 20, 'A');
    const std::string text = R"({"f\u0070s":12,"audioData":")" + clip + R"(","audioName":"clip.wav"})";
    std::string tight = text;
    tight.shrink_to_fit();
    std::string roomy;
    // Reserving has to come before the assignment, which then reuses the storage and leaves at
    // least 64 bytes free past the end.
    roomy.reserve(text.size() + 64);
    roomy = text;
    // The loop goes through pointers so that the strings themselves are moved from, not copies.
    // Neither may be read afterwards, which is why the checks use clip.
    for (std::string* given : {&tight, &roomy}) {
        auto result = readProjectText(std::move(*given));
        ASSERT_TRUE(result.ok()) << result.error();
        ASSERT_TRUE(result.value().audioData);
        EXPECT_EQ(*result.value().audioData, clip);
        EXPECT_EQ(result.value().fps, 12) << "an escaped member name";
        EXPECT_EQ(result.value().audioName, "clip.wav");
    }
}

}  // namespace
}  // namespace rigwell
