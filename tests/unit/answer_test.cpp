/*
 * Checks prompt::parse_answer from both sides: a table of typed lines with the choices they yield,
 * then the hint carried as the error when a line is refused.
 */
#include <gtest/gtest.h>

#include "prompt/answer.h"

namespace {

using Indices = std::vector<std::size_t>;

struct Case {
    std::string typed;
    std::size_t count;
    bool multiple;
    // Counted from zero, in ascending order and without repeats, however the numbers were typed:
    // "3 1" gives {0, 2} and "2 2 2" gives {1}.
    Indices chosen;  // empty: refused with a hint
};

TEST(ParseAnswer, AcceptsNumbersInRangeAndRefusesTheRest) {
    const Case cases[] = {
        {"1", 3, false, {0}},     {" 3 ", 3, false, {2}},
        {"3\r", 3, false, {2}},   {"03", 3, false, {2}},
        {"0", 3, false, {}},      {"4", 3, false, {}},
        {"", 3, false, {}},       {"1 2", 3, false, {}},
        {"1,2", 3, false, {}},    {"x", 3, false, {}},
        {"+1", 3, false, {}},     {"-1", 3, false, {}},
        {"1.0", 3, false, {}},    {"99999999999999999999999", 3, false, {}},
        {"2", 3, true, {1}},      {"3 1", 3, true, {0, 2}},
        {"3,1", 3, true, {0, 2}}, {" 2 ,, 1\t3 ", 3, true, {0, 1, 2}},
        {"2 2 2", 3, true, {1}},  {"1 4", 3, true, {}},
        {"1 a", 3, true, {}},     {"", 3, true, {}},
        {" , ", 3, true, {}},
    };
    for (const auto& c : cases) {
        auto answer = prompt::parse_answer(c.typed, c.count, c.multiple);
        if (c.chosen.empty()) {
            EXPECT_FALSE(answer) << '"' << c.typed << '"';
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the answer.
            ASSERT_TRUE(answer) << '"' << c.typed << '"';
            EXPECT_EQ(*answer, c.chosen) << '"' << c.typed << '"';
        }
    }
}

TEST(ParseAnswer, HintsSayWhatIsWanted) {
    auto hint = [](std::string_view typed, bool multiple) {
        // Reads error() unconditionally, so pass only lines that parse_answer refuses.
        return prompt::parse_answer(typed, 4, multiple, "mark one").error().text;
    };
    EXPECT_EQ(hint("", true), "mark one");
    EXPECT_EQ(hint("9", false), "answer with one number from 1 to 4");
    // One number out of range refuses the whole line, although 1 is valid.
    EXPECT_EQ(hint("1 9", true), "answer with numbers from 1 to 4, separated by blanks or commas");
}

}  // namespace
