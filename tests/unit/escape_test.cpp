/*
 * Checks that text from outside reaches the terminal as visible characters: printable UTF-8 passes
 * unchanged, while controls, direction marks and broken bytes are spelled out.
 */
#include "text/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AppendEscaped, KeepsPrintableTextAndEscapesWhatCouldDriveTheTerminal) {
    struct Case {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"Firefox 2.0 (beta) ~/x", "Firefox 2.0 (beta) ~/x"},
        {"café 漢字 e\u0301 😀", "café 漢字 e\u0301 😀"},
        {"\x1b[2J", "^[[2J"},
        {"a\tb\r\n\x7f", "a^Ib^M^J^?"},
        {std::string("a\0b", 3), "a^@b"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"},  // C1 control sequence introducer
        {"\xe2\x80\xae"
         "abc",
         "\\u202eabc"},  // right-to-left override
        {"\xe2\x81\xa6"
         "x",
         "\\u2066x"},  // left-to-right isolate
        {"\xd8\x9c"
         "x",
         "\\u061cx"},                         // Arabic letter mark
        {"x\xe2\x80\xa9y", "x\\u2029y"},      // paragraph separator
        {"\xff\xe6\xbc", "\\xff\\xe6\\xbc"},  // broken and cut-short UTF-8
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
    };
    for (const auto& c : cases) {
        // The text already there must survive, since the function appends.
        std::string out = "> ";
        text::append_escaped(out, c.raw);
        EXPECT_EQ(out, "> " + c.shown) << testing::PrintToString(c.raw);
    }
}

}  // namespace
