/*
 * Checks the JSON writer against fixed texts and against simple models of the wanted behaviour.
 * Numbers go through one small helper, first as a table of chosen values, then as random bit
 * patterns that must read back equal. Value trees are built with add, set and push and printed in
 * both styles; the large-object test compares them with a plain list, and the sink test compares
 * the joined pieces with the text printed in one call. Each test builds its own values, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "io/JsonWriter.h"

namespace rigwell {
namespace {

std::string number(double value) {
    std::string out;
    appendJsonNumber(out, value);
    return out;
}

TEST(JsonNumber, PrintsWhatJavaScriptPrints) {
    struct Case {
        double value;
        const char* text;
    };
    // The rows pin where exponent form starts: 1e20 is written out in full and 1e21 is not, 1e-6
    // is written out and 1e-7 is not. Negative zero loses its sign, and NaN and the infinities
    // become null because JSON has no number for them.
    const Case cases[] = {
        {12, "12"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1.5e21, "1.5e+21"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1e-6, "0.000001"},
        {1.234e-6, "0.000001234"},
        {-0.0, "0"},
        {-1.5, "-1.5"},
        {-250, "-250"},
        {123.456, "123.456"},
        {9007199254740994.0, "9007199254740994"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-2.5e-8, "-2.5e-8"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(number(c.value), c.text) << "value " << c.value;
}

TEST(JsonNumber, EveryFiniteNumberReadsBackToTheSameValue) {
    // The standard fixes this engine's output for a given seed, so a pattern that fails once fails
    // again on the next run.
    std::mt19937_64 bits(20240611);
    for (int i = 0; i < 200000; ++i) {
        double value;
        const auto pattern = bits();
        // Random bits, unlike random values from a range, reach every exponent, subnormal numbers
        // included. Patterns that happen to be NaN or infinite are skipped below.
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = number(value);
        const double back = std::strtod(text.c_str(), nullptr);
        // Negative zero compares equal to zero, so the sign dropped in printing "0" does not count
        // as a difference.
        ASSERT_EQ(back, value == 0 ? 0.0 : value) << text;
        // strtod accepts a form like "1.e+21" but JSON does not, so reading back alone would miss
        // a point with no digits after it.
        ASSERT_EQ(text.find(".e"), std::string::npos) << text;
    }
}

TEST(JsonText, PrintsTheTwoSpaceLayoutWithIndexNamedMembersFirst) {
    JsonValue inner = JsonValue::object();
    // "1", "2", "10" and "4294967294" are array indices to JavaScript and move to the front in
    // number order. "01" has a leading zero and "4294967295" is one past the largest index, so
    // both stay with the ordinary names, in the order they were added.
    inner.add("10", 1).add("b", true).add("2", 2).add("a", nullptr).add("1", 3).add("01", 4).add("4294967295", 5)
        .add("4294967294", 6);
    JsonValue list = JsonValue::array();
    list.push(JsonValue::object()).push(JsonValue::array()).push("x").push(0.5);
    JsonValue root = JsonValue::object();
    root.add("version", "1.1").add("inner", std::move(inner)).add("list", std::move(list)).add("empty", JsonValue::array());

    EXPECT_EQ(toJsonText(root),
              "{\n"
              "  \"version\": \"1.1\",\n"
              "  \"inner\": {\n"
              "    \"1\": 3,\n"
              "    \"2\": 2,\n"
              "    \"10\": 1,\n"
              "    \"4294967294\": 6,\n"
              "    \"b\": true,\n"
              "    \"a\": null,\n"
              "    \"01\": 4,\n"
              "    \"4294967295\": 5\n"
              "  },\n"
              "  \"list\": [\n"
              "    {},\n"
              "    [],\n"
              "    \"x\",\n"
              "    0.5\n"
              "  ],\n"
              "  \"empty\": []\n"
              "}");
    EXPECT_EQ(toJsonText(root, JsonStyle::Compact),
              "{\"version\":\"1.1\",\"inner\":{\"1\":3,\"2\":2,\"10\":1,\"4294967294\":6,\"b\":true,\"a\":null,"
              "\"01\":4,\"4294967295\":5},\"list\":[{},[],\"x\",0.5],\"empty\":[]}");
    EXPECT_EQ(toJsonText(JsonValue::object()), "{}");
}

TEST(JsonText, EscapesOnlyQuoteBackslashAndControlCharacters) {
    std::string raw = "say \"hi\"\\ / \b\f\n\r\t";
    raw += '\x01';
    raw += '\x1f';
    raw += "\x7f caf\xC3\xA9 \xF0\x9F\xA6\xB4 \xE2\x80\xA8";
    EXPECT_EQ(toJsonText(JsonValue(raw)),
              "\"say \\\"hi\\\"\\\\ / \\b\\f\\n\\r\\t\\u0001\\u001f\x7f caf\xC3\xA9 \xF0\x9F\xA6\xB4 \xE2\x80\xA8\"");
}

TEST(JsonValueObject, SetReplacesInPlaceAsAJavaScriptAssignmentWould) {
    JsonValue object = JsonValue::object();
    // The second set of "a" changes the value but not the position, so "a" still comes before "b".
    object.set("a", 1).set("b", 2).set("a", 3);
    EXPECT_EQ(toJsonText(object, JsonStyle::Compact), "{\"a\":3,\"b\":2}");
}

// Large objects look names up through an index; whatever the mix of add()
// (repeating a name too), set() and copies, the members must be those a plain
// list searched from the front holds.
TEST(JsonValueObject, LargeObjectsSetLikeAListSearchedFromTheFront) {
    using Expected = std::vector<std::pair<std::string, int>>;
    // Stops at the first match, so a later entry with the same name keeps its older value, just as
    // set() must leave it.
    const auto assign = [](Expected& list, const std::string& name, int value) {
        for (auto& [n, v] : list)
            if (n == name) return void(v = value);
        list.emplace_back(name, value);
    };
    // Uses add() because the list may hold a name twice, and both entries have to appear in the
    // text.
    const auto text = [](const Expected& list) {
        JsonValue plain = JsonValue::object();
        for (const auto& [n, v] : list) plain.add(n, v);
        return toJsonText(plain, JsonStyle::Compact);
    };
    std::mt19937 random(7);
    JsonValue object = JsonValue::object();
    Expected expected;
    std::optional<JsonValue> copy;
    Expected copyExpected;
    for (int step = 0; step < 6000; ++step) {
        // With 1500 names over 6000 steps each name comes up about four times, so both new names
        // and repeated ones are exercised.
        const std::string name = "bone " + std::to_string(random() % 1500);
        const int value = step;
        if (random() % 8 == 0) {
            object.add(name, value);  // a repeated name stays behind the first
            expected.emplace_back(name, value);
        } else {
            object.set(name, value);
            assign(expected, name, value);
        }
        if (step == 3000) {
            copy = object;
            copyExpected = expected;
        }
        // Step 3000 divides by three, so the copy is first written in the very step that makes it.
        // From then on both objects change, with opposite signs, and state shared between them
        // would show in one of the texts.
        if (copy && step % 3 == 0) {
            copy->set(name, -value);
            assign(copyExpected, name, -value);
        }
    }
    EXPECT_EQ(toJsonText(object, JsonStyle::Compact), text(expected));
    EXPECT_EQ(toJsonText(*copy, JsonStyle::Compact), text(copyExpected));
}

TEST(JsonValueText, SharedTextIsWrittenAsTextAndNullAsNull) {
    JsonValue object = JsonValue::object();
    object.add("data", makeSharedText("data:image/png;base64,YWJj")).add("none", SharedText{});
    EXPECT_EQ(toJsonText(object, JsonStyle::Compact), "{\"data\":\"data:image/png;base64,YWJj\",\"none\":null}");
}

// Printing to a sink must give the very text printed at once, wherever the
// pieces and the uncopied runs of long texts fall, escapes among them.
TEST(JsonTextSink, StreamedPiecesJoinToTheTextPrintedAtOnce) {
    const std::string longRun(300 * 1024, 'A');
    // Places escapes between two long runs, after the second and at the very end, so that escaped
    // and plain stretches meet in several ways.
    const std::string withEscapes = longRun + "\"quote\"\n" + longRun + '\\' + std::string(70 * 1024, 'b') + '\x01';
    JsonValue root = JsonValue::object();
    JsonValue list = JsonValue::array();
    for (int i = 0; i < 3000; ++i) list.push(JsonValue::object().add("i", i).add("name", "bone \"" + std::to_string(i)));
    root.add("records", std::move(list))
        .add("escaped", withEscapes)
        .add("url", makeSharedText("data:image/png;base64," + std::string(3 << 20, 'Q')))
        .add("none", SharedText())
        .add("tail", 0.1);
    for (const JsonStyle style : {JsonStyle::Indented, JsonStyle::Compact}) {
        std::string joined;
        int pieces = 0;
        // The piece is appended inside the callback, so nothing here relies on the view staying
        // valid after it returns.
        writeJsonText(root, [&](std::string_view piece) {
            joined.append(piece);
            ++pieces;
        }, style);
        EXPECT_EQ(joined, toJsonText(root, style));
        EXPECT_GT(pieces, 3) << "the text arrives in pieces, not at the end";
    }
}

}  // namespace
}  // namespace rigwell
