/*
 * Runs the same queries through OrderedLookup and through the map it wraps, and expects equal
 * iterators. The walks vary direction, gaps and repeats, because an answer must not depend on the
 * query before it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/OrderedLookup.h"

namespace {

using rigwell::OrderedLookup;

// Every answer must be the map's own: the shortcut only skips the search.
TEST(OrderedLookup, AnswersAsTheMapDoesInAnyOrderOfQueries) {
    const std::map<int, std::string> map{{-3, "a"}, {0, "b"}, {1, "c"}, {5, "d"}, {9, "e"}};
    struct Case {
        const char* name;
        std::vector<int> keys;
    };
    const std::vector<Case> cases{
        {"ascending, every key", {-3, 0, 1, 5, 9}},
        {"ascending with gaps between, before and after", {-9, -3, -1, 0, 1, 2, 3, 5, 7, 9, 12}},
        {"descending", {12, 9, 7, 5, 1, 0, -3, -9}},
        {"repeats", {1, 1, 0, 0, 5, 5, 5, -3, -3}},
        {"jumps back and forth", {5, -3, 9, 0, 2, 1, 8, 6, 1, -4}},
        {"absent first, then present", {4, 5, 2, 1}},
    };
    for (const auto& [name, keys] : cases) {
        // One lookup lasts for a whole walk, so anything it keeps between queries carries over.
        OrderedLookup lookup(map);
        for (const int key : keys) {
            const auto found = lookup.find(key);
            // For an absent key, such as 2, both sides must give the map's end().
            EXPECT_EQ(found, map.find(key)) << name << ", key " << key;
        }
    }
    const std::map<int, std::string> empty;
    OrderedLookup none(empty);
    // An empty map has no element to start from, and the answer is still end().
    EXPECT_EQ(none.find(0), empty.end());
}

}  // namespace
