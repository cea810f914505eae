#include "catalogue/line_list.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::string>;

struct Case {
    const char* name;
    std::string text;
    Entries entries;
};

class LineListTest : public testing::TestWithParam<Case> {};

TEST_P(LineListTest, CutsAtEveryLineBreak) {
    const auto entries = catalogue::read_line_list(GetParam().text);
    EXPECT_EQ(Entries(entries.begin(), entries.end()), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineListTest,
    testing::Values(
        Case{"empty", "", {}}, Case{"lone_break", "\n", {""}},
        Case{"final_break_adds_nothing", "a\nb\n", {"a", "b"}},
        Case{"no_final_break", "a\nb", {"a", "b"}},
        Case{"inner_empty_line_kept", "a\n\nb\n", {"a", "", "b"}},
        Case{"crlf_is_one_break", "a\r\nb\r\n", {"a", "b"}}, Case{"lone_cr", "a\rb", {"a", "b"}},
        Case{"cr_then_crlf", "a\r\r\nb", {"a", "", "b"}},
        Case{"control_separators",
             "a\vb\fc\x1c"
             "d\x1d"
             "e\x1e"
             "f",
             {"a", "b", "c", "d", "e", "f"}},
        Case{"nel",
             "a\xc2\x85"
             "b",
             {"a", "b"}},
        Case{"line_and_paragraph_separators",
             "a\xe2\x80\xa8"
             "b\xe2\x80\xa9",
             {"a", "b"}},
        Case{"other_utf8_kept", "caf\xc3\xa9\n\xe2\x80\x94x", {"caf\xc3\xa9", "\xe2\x80\x94x"}},
        Case{"blanks_and_duplicates_kept", " a \n a \n#c", {" a ", " a ", "#c"}},
        Case{"truncated_sequences_kept", "a\xc2", {"a\xc2"}},
        Case{"truncated_separator", "a\xe2\x80", {"a\xe2\x80"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
