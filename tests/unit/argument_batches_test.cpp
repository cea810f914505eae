// Cutting a long list of words into commands that each stay within the
// limit on a command's arguments.
#include <gtest/gtest.h>

#include "actions/apply/argument_batches.h"

namespace {

using Words = std::vector<std::string>;
using Batches = std::vector<Words>;

TEST(ArgumentBatches, ConsecutiveWordsFillEachBatchUpToTheLimit) {
    struct Case {
        const char* name;
        Words words;
        std::size_t limit;
        Batches batches;
    } cases[] = {
        {"nothing", {}, 10, {}},
        // Each word counts with the NUL that ends it: "ab" and "cd" are 6 bytes.
        {"exactly the limit", {"ab", "cd"}, 6, {{"ab", "cd"}}},
        {"one byte past it", {"ab", "cd"}, 5, {{"ab"}, {"cd"}}},
        {"in order", {"a", "b", "c", "d", "e"}, 4, {{"a", "b"}, {"c", "d"}, {"e"}}},
        {"a word larger than the limit stands alone",
         {"a", "longer-than-it", "b"},
         4,
         {{"a"}, {"longer-than-it"}, {"b"}}},
        {"an empty word counts its NUL", {"", "", ""}, 2, {{"", ""}, {""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(actions::batches_within(c.words, c.limit), c.batches);
    }
}

}  // namespace
