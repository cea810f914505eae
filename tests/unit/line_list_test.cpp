/*
 * Checks how a text is cut into entries: which characters break a line, which lines are left out
 * as comments, and what is kept byte for byte. The table compares only the entries' text; two
 * tests after it check the line numbers that entries carry and the place reported for a NUL byte.
 */
#include "catalogue/line_list.h"

#include <gtest/gtest.h>

#include "cases.h"

namespace {

using Entries = std::vector<std::string>;

struct Case : harness::Labelled {
    std::string text;
    Entries entries;
};

class LineListTest : public testing::TestWithParam<Case> {};

TEST_P(LineListTest, CutsAtEveryLineBreak) {
    const auto result = catalogue::read_line_list(GetParam().text);
    ASSERT_TRUE(result);
    Entries entries;
    for (const auto& line : *result)
        entries.emplace_back(line.text);
    EXPECT_EQ(entries, GetParam().entries);
}

// In "cr_then_crlf" the first CR is a break by itself and the CR LF after it a single one, which
// leaves one empty entry between. A comment may be indented with blanks or tabs, but a no-break
// space before the # makes the line an entry. Literals are split where the next letter would be
// read as another hex digit of the escape.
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
        Case{"blanks_and_duplicates_kept", " a \n a \nc", {" a ", " a ", "c"}},
        Case{"comments_left_out", "# x\na\n \t# y\n#\nb # not one\n\t#", {"a", "b # not one"}},
        Case{"hash_after_other_text_kept", "x#y\n\xc2\xa0#z", {"x#y", "\xc2\xa0#z"}},
        Case{"only_comments", "# a\n# b\n", {}},
        Case{"truncated_sequences_kept", "a\xc2", {"a\xc2"}},
        Case{"truncated_separator", "a\xe2\x80", {"a\xe2\x80"}},
        Case{"byte_order_mark_not_in_first_entry", "\xef\xbb\xbfvlc\ngimp", {"vlc", "gimp"}},
        Case{"byte_order_mark_alone", "\xef\xbb\xbf", {}},
        Case{"byte_order_mark_only_at_start",
             "a\n\xef\xbb\xbf"
             "b",
             {"a",
              "\xef\xbb\xbf"
              "b"}}),
    harness::CaseName());

// Each entry carries the number of its line, comments and breaks of every
// kind counted, so that an error about it names its place.
TEST(LineList, EntriesKeepTheirLineNumbers) {
    const auto result =
        catalogue::read_line_list("\xef\xbb\xbf# head\r\nvim\r\n\n  # gone\rgit\xe2\x80\xa8jq");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (std::vector<catalogue::Line>{{"vim", 2}, {"", 3}, {"git", 5}, {"jq", 6}}));
}

// A NUL would cut the argument an entry becomes: the reader refuses it and
// says where it stands.
TEST(LineList, RefusesANulByteWithItsPosition) {
    struct Bad {
        std::string text;
        std::size_t line;
        std::size_t column;
    };
    // The lengths are given because a C string would end at the NUL. The third case shows that the
    // byte order mark takes up no column.
    const Bad cases[] = {
        {std::string("a\0b", 3), 1, 2},
        {std::string("vlc\r\ngimp\nx\0", 12), 3, 2},
        {std::string("\xef\xbb\xbf\0", 4), 1, 1},
    };
    for (const auto& c : cases) {
        auto result = catalogue::read_line_list(c.text);
        // Prints the size, since the text itself holds a NUL.
        ASSERT_FALSE(result) << c.text.size();
        const auto& error = result.error();
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        EXPECT_EQ(error.message, "NUL byte in entry");
    }
}

}  // namespace
