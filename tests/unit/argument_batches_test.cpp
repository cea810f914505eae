#include "actions/argument_batches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// Each word counts with its NUL: "ab" is 3 bytes.
TEST(ArgumentBatches, CutsInOrderWithinTheLimit) {
    struct Case {
        const char* name;
        Words words;
        std::size_t limit;
        std::vector<Words> batches;
    } cases[] = {
        {"none", {}, 10, {}},
        {"all fit", {"ab", "cd", "ef"}, 9, {{"ab", "cd", "ef"}}},
        {"one byte over", {"ab", "cd", "ef"}, 8, {{"ab", "cd"}, {"ef"}}},
        {"order kept", {"a", "bb", "c", "dd"}, 5, {{"a", "bb"}, {"c", "dd"}}},
        {"a word past the limit alone", {"a", "long-word", "b"}, 4, {{"a"}, {"long-word"}, {"b"}}},
        {"only a long word", {"long-word"}, 4, {{"long-word"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(actions::batches_within(c.words, c.limit), c.batches);
    }
}

}  // namespace
