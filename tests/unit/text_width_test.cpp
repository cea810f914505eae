#include "prompt/text_width.h"

#include <gtest/gtest.h>

namespace {

using prompt::codepoint_width;
using prompt::display_width;
using prompt::fit_text;

TEST(CodepointWidth, FollowsTheUnicodeTablesNotTheLocale) {
    struct Case {
        char32_t code;
        int width;
    } cases[] = {
        {U'a', 1},          {U'\u00e9', 1},     {U'\u00ad', 1},  // soft hyphen is drawn
        {U'\u0301', 0},     {U'\u20dd', 0},     {U'\ufe0f', 0},  // combining, enclosing, selector
        {U'\u200b', 0},     {U'\u1160', 0},     {U'\u11a8', 0},  // zero width space, Hangul jamo
        {U'\u6f22', 2},     {U'\uac00', 2},     {U'\uff21', 2},  // CJK, Hangul, fullwidth
        {U'\U0001F600', 2}, {U'\U00020000', 2}, {U'\U0003FFFD', 2},
        {U'\u3000', 2},     {U'\uff61', 1},     {U'\u2026', 1},  // halfwidth, ambiguous
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codepoint_width(c.code), c.width) << std::hex << static_cast<unsigned>(c.code);
    }
}

TEST(FitText, CutsByColumnsWithAnEllipsisAndEscapesWhatCouldDriveTheTerminal) {
    struct Case {
        std::string raw;
        std::size_t columns;
        std::string text;
        std::size_t width;
    } cases[] = {
        {"hello", 5, "hello", 5},
        {"hello", 4, "hel…", 4},
        {"hello", 1, "…", 1},
        {"hello", 0, "", 0},
        {"", 3, "", 0},
        // Wide characters are never split; a half column stays empty.
        {"漢字漢", 6, "漢字漢", 6},
        {"漢字漢", 5, "漢字…", 5},
        {"漢字漢", 4, "漢…", 3},
        {"a漢", 2, "a…", 2},
        // A combining mark stays with its base, on either side of the cut.
        {"ae\u0301bc", 3, "ae\u0301…", 3},
        {"abe\u0301c", 3, "ab…", 3},
        {"e\u0301e\u0301", 2, "e\u0301e\u0301", 2},
        // Control characters and escape sequences are shown, not obeyed.
        {"\x1b[2J", 10, "^[[2J", 5},
        {"red\x1b[31m!", 20, "red^[[31m!", 10},
        {"a\tb\r\n", 10, "a^Ib^M^J", 8},
        {"\x7f", 5, "^?", 2},
        {"\xc2\x9b"
         "2J",
         10, "\\u009b2J", 8},  // C1 control sequence introducer
        {"abc\xe2\x80\xae"
         "def",
         20, "abc\\u202edef", 12},               // right-to-left override
        {"x\xe2\x80\xa8y", 20, "x\\u2028y", 8},  // line separator
        {"\xe6\xbc", 10, "\\xe6\\xbc", 8},       // broken UTF-8
        // An escape is one unit: cut before it, never inside it.
        {"a\x1b", 2, "a…", 2},
        {"ab\x1b[", 4, "ab…", 3},
        {"\xff"
         "abc",
         5, "\\xff…", 5},
    };
    for (const auto& c : cases) {
        auto fitted = fit_text(c.raw, c.columns);
        EXPECT_EQ(fitted.text, c.text) << c.raw << " in " << c.columns;
        EXPECT_EQ(fitted.width, c.width) << c.raw << " in " << c.columns;
        EXPECT_LE(fitted.width, c.columns);
        EXPECT_EQ(fitted.text.find('\x1b'), std::string::npos);
    }
}

TEST(DisplayWidth, CountsTheEscapedForm) {
    EXPECT_EQ(display_width("Firefox"), 7u);
    EXPECT_EQ(display_width("漢字"), 4u);
    EXPECT_EQ(display_width("cafe\u0301"), 4u);
    EXPECT_EQ(display_width("\x1b[0m"), 5u);
    EXPECT_EQ(display_width("\xff"), 4u);
}

}  // namespace
