/*
 * Checks that the interchangeable walks that build a JsonTree agree with each other and with fixed
 * expectations. outcome parses a text with a chosen walk and turns the tree, or the error, into
 * one string, so two walks can be compared by comparing strings. walkInputs supplies the texts for
 * the comparison with the baseline walk; the later tests fix the description format, the handling
 * of NUL bytes and the order of members. The walk in use is a shared setting, so each parse sets
 * it and puts the former one back.
 */
#include <gtest/gtest.h>
#include <simdjson.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/JsonTree.h"
#include "io/JsonTreeWalk.h"

namespace rigwell {
namespace {

// The tree as text: every kind, number bit and byte, in tree order.
void describe(const JsonTree::Value& value, std::string& out) {
    // Texts and names carry their length, so a string containing brackets or commas cannot pass
    // for structure.
    switch (value.kind()) {
        case JsonKind::Null: out += "null"; return;
        case JsonKind::Boolean: out += value.boolean() ? "true" : "false"; return;
        case JsonKind::Number:
            // A number beyond the range of a double is told by its digits. Others are told by
            // their bits, which keeps -0 apart from 0 and shows a rounding difference in the last
            // place.
            if (const auto digits = value.overflowedNumber()) out += "overflow:" + std::string(*digits);
            else out += "number:" + std::to_string(std::bit_cast<std::uint64_t>(value.number()));
            return;
        case JsonKind::Text:
            out += "text:" + std::to_string(value.text().size()) + ":" + std::string(value.text());
            return;
        case JsonKind::Array:
            out += "[";
            // The comma is appended before the call and out itself is passed on, so each element
            // has a leading comma, the first one too: [1] starts with "[,number:".
            for (std::size_t i = 0; i < value.size(); ++i) describe(value.element(i), out += ",");
            out += "]";
            return;
        case JsonKind::Object:
            out += "{";
            for (const JsonTree::Member& member : value.members())
                describe(member.value, out += "," + std::to_string(member.name.size()) + ":" + std::string(member.name) + "=");
            out += "}";
            return;
    }
}

// What a walk makes of a text: the error, or the tree described.
std::string outcome(const JsonTreeWalk& walk, const std::string& text, std::size_t maxDepth = 64) {
    std::string buffer;
    // The parser is given the capacity as well as the text, so the room for reading ahead must be
    // reserved before the text is copied in.
    buffer.reserve(text.size() + JsonTree::kReadAhead);
    buffer = text;
    const JsonTreeWalk& before = currentJsonWalk();
    setCurrentJsonWalk(walk);
    JsonTree tree;
    const auto error = tree.parse(buffer, buffer.capacity(), maxDepth);
    // Put back before the error is looked at, so both ways out leave the setting as it was.
    setCurrentJsonWalk(before);
    if (error) return "error: " + *error;
    std::string described;
    describe(tree.root(), described);
    return described;
}

std::string fileText(const std::filesystem::path& path) {
    // Binary mode keeps line ends and other bytes exactly as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Texts that reach every path of the walk and its messages; strings put
// escapes and faults on each side of the kernels' 16, 32 and 64 byte blocks.
std::vector<std::string> walkInputs() {
    std::vector<std::string> texts = {
        "", "   ", "{", "[1,2", "{\"a\":1,}", "[1,]", "{,}", "[1 2]", "{\"a\" 1}", "{\"a\"::1}", "{1:2}", "[1]]",
        "{}x", "{} {}", "[1] x", "true", " true \n", "false x", "null\t", "nul", "tru e", "[tru]", "[truex]",
        "-Infinity", "[NaN]", "[--1]", "[01]", "[1.]", "[.5]", "[1e]", "[-]", "[+1]", "[0x10]", "[1\f]",
        "-0", "[-0,-0.0,0e0,-0e5,0.5e-3,1E+2]", "1e999", " -1e999 ", "[1e400,-2e999,1e-400,-1e-999]",
        "[0e3666666666666666666666,-1e-99999999999999999999,1e00000000000000000001]",
        "[123456789012345678901234567890,18446744073709551615,18446744073709551616,-9223372036854775809]",
        "[4.9e-324,2.2250738585072014e-308,1.7976931348623157e308,1.7976931348623159e308,0.1000000000000000055511]",
        "{\"big\":123456789e400,\"x\":1}", "[1e400 ]", "[1e400x]",
        "\"unclosed", "[\"open", "[\"a\tb\"]", "{\"a\":\n \"x\ty\"}", "[\"\\x\"]", "[\"\\u12\"]", "[\"\\uD800\"]",
        "[\"\\uDC00\"]", "[\"\\ud83d\\ude00\\u0000\\/\"]", "[\"a\"b]", "{\"a\\x\":1}", "{\"k\\u00e9y\":\"v\\n\"}",
        "[\"\xff\"]", "[\"\xC3\x28\"]", "[\"\xC0\xAF\"]", "{\"a\": \"\xC3\xA9\xFF\"}", "\xED\xA0\x80",
        "{\"b\":1,\"a\":[{}],\"b\":[true,null],\"\":{\"a\":\"\"}}", "[[[[[]]]],{\"x\":{\"y\":{}}}]",
    };
    // One below, at and one above the default depth limit of outcome.
    for (int levels : {63, 64, 65}) texts.push_back(std::string(levels, '[') + std::string(levels, ']'));
    // Inside the value the escape moves through every position from 0 to 70 while the filler stays
    // 70 characters long. The name grows too, so the escape starts at byte 2 * at + 6 of the whole
    // text: byte 32 when at is 13, byte 64 when it is 29.
    for (std::size_t at = 0; at <= 70; ++at) {
        const std::string before(at, 'a');
        for (const char* escape : {"\\n", "\\\"", "\\u00e9", "\\ud83d\\ude00", "\\q", "\\u00", "\x01", "\xC3", "\""})
            texts.push_back("{\"" + before + "k\":\"" + before + escape + std::string(70 - at, 'b') + "\"}");
    }
    // The project files are an extra; without the variable the texts above are used alone.
    if (const char* data = std::getenv("RIGWELL_TEST_DATA"))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(data) / "project"))
            if (entry.is_regular_file()) texts.push_back(fileText(entry.path()));
    return texts;
}

TEST(JsonTreeWalk, TheReaderWalksWithTheKernelSimdjsonPicksForThisProcessor) {
    // Either variable can change the choice, and then there is no free pick to compare.
    if (std::getenv("RIGWELL_JSON_WALK") || std::getenv("SIMDJSON_FORCE_IMPLEMENTATION"))
        GTEST_SKIP() << "the walk is forced by the environment";
    const std::string best = simdjson::get_active_implementation()->name();
    EXPECT_EQ(bestJsonWalk().kernel, best);
    EXPECT_EQ(currentJsonWalk().kernel, best);
    EXPECT_STREQ(baselineJsonWalk().kernel, "fallback");
}

// Every module this processor runs builds the same trees and says the same
// errors as the walk the program holds itself.
TEST(JsonTreeWalk, EveryKernelGivesTheBaselineTreesAndMessages) {
    const std::vector<std::string> texts = walkInputs();
    int kernels = 0;
    for (const char* kernel : {"westmere", "haswell", "icelake"}) {
        const JsonTreeWalk* walk = kernelJsonWalk(kernel);
        // A null walk means this kernel cannot be used here, so it is passed over rather than
        // failed.
        if (walk == nullptr) continue;
        ++kernels;
        EXPECT_STREQ(walk->kernel, kernel);
        for (const std::string& text : texts)
            EXPECT_EQ(outcome(*walk, text), outcome(baselineJsonWalk(), text)) << kernel << ": " << text;
    }
    // With no kernel compared, the test reports a skip, not a pass that proved nothing.
    if (kernels == 0) GTEST_SKIP() << "this processor runs no kernel beyond the baseline";
}

TEST(JsonTreeWalk, DescribesTreesAndErrorsByTheirContent) {
    // The comparison above is only as good as what it compares.
    const JsonTreeWalk& walk = bestJsonWalk();
    // members() gives "a" before "b" although the text has them the other way round. The escape is
    // decoded before counting, so x and the newline make a length of 2.
    EXPECT_EQ(outcome(walk, "{\"b\":[1,\"x\\n\"],\"a\":null}"),
              "{,1:a=null,1:b=[,number:" + std::to_string(std::bit_cast<std::uint64_t>(1.0)) + ",text:2:x\n]}");
    EXPECT_EQ(outcome(walk, "[1e999]"), "[,overflow:1e999]");
    // Columns count from 1 after the line break: the space is column 1 and the faulty word starts
    // at 2.
    EXPECT_EQ(outcome(walk, "[1,\n tru]"), "error: parse error at line 2, column 2: not a JSON value: tru");
    EXPECT_EQ(outcome(walk, "[[]]", 1), "error: the text nests deeper than 1 levels");
}

// What follows a NUL byte is not read, wherever the byte stands: the answer
// is the one for the text before it.
TEST(JsonTreeWalk, ANulByteEndsTheText) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL; built from a plain literal, the string would end
    // there.
    const std::string texts[] = {
        "\0"s, "  \0{}"s, "1\0"s, "1\0x"s, "-1e5\0 "s, "1e999\0"s, "0e3666666666666666666666\0"s, "true\0"s,
        "null\0\0"s, "\"a\"\0"s, "\"a\0\""s, "[1]\0"s, "{}\0\xFF["s, "[1\0]"s, "[1,\0 2]"s, "{\"a\0\":1}"s,
        "{\"a\":tru\0e}"s, "[\"x\", 1e400\0]"s, "{\"a\":1}\0{"s, "[\"\\\0\"]"s, "{\"a\":[1,{\"b\":\"\0"s,
    };
    // Each text is compared with its own part before the first NUL. "1\0x" must read as the number
    // 1, and "[1\0]" must give the same error as "[1".
    for (const JsonTreeWalk* walk : {&baselineJsonWalk(), &bestJsonWalk()})
        for (const std::string& text : texts)
            EXPECT_EQ(outcome(*walk, text), outcome(*walk, text.substr(0, text.find('\0'))))
                << walk->kernel << ": " << text;
}

// Members in the order the text gives them, at every depth and for every
// walk: names escaped or not, repeated, and nested objects before and after.
TEST(JsonTreeWalk, MembersComeInTheTextsOrderOnRequest) {
    struct Case {
        std::string text;
        std::vector<std::string> order;  // of the root's members, then of its member "m" when present
    };
    const std::vector<Case> cases = {
        {R"({"walk": 1, "run": 2, "idle": 3})", {"walk", "run", "idle"}},
        {R"({"z": {"m": [1, {"q": 2}]}, "a\u0062": 1, "m": {"y": 1, "x\n": 2, "w": 3}, "b": 0})",
         {"z", "ab", "m", "b", "|", "y", "x\n", "w"}},
        {R"({"b": 1, "a": 2, "b": 3})", {"b", "a", "b"}},
        {R"({})", {}},
    };
    for (const JsonTreeWalk* walk : {&baselineJsonWalk(), &bestJsonWalk()})
        for (const Case& c : cases) {
            // The steps of outcome are repeated here because the test needs the tree itself, and
            // the description does not follow the text's order.
            std::string buffer;
            buffer.reserve(c.text.size() + JsonTree::kReadAhead);
            buffer = c.text;
            const JsonTreeWalk& before = currentJsonWalk();
            setCurrentJsonWalk(*walk);
            JsonTree tree;
            const auto error = tree.parse(buffer, buffer.capacity(), 64);
            // Must come before the assertion, which returns on failure and would leave the chosen
            // walk set for later tests.
            setCurrentJsonWalk(before);
            ASSERT_FALSE(error) << *error;
            std::vector<std::string> order;
            for (const JsonTree::Member& m : tree.root().membersInTextOrder()) order.emplace_back(m.name);
            // Only the root's own members are searched, so the "m" inside "z" adds nothing. The
            // bar separates the two lists, so a name cannot slip from one to the other unnoticed.
            for (const JsonTree::Member& m : tree.root().members())
                if (m.name == "m" && m.value.kind() == JsonKind::Object) {
                    order.emplace_back("|");
                    for (const JsonTree::Member& inner : m.value.membersInTextOrder()) order.emplace_back(inner.name);
                }
            EXPECT_EQ(order, c.order) << walk->kernel << ": " << c.text;
        }
}

}  // namespace
}  // namespace rigwell
