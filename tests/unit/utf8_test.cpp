#include "utf8/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using utf8::append;
using utf8::decode;
using utf8::last_character_start;

TEST(DecodeUtf8, ReadsValidSequencesAndRefusesBrokenOnesByteByByte) {
    struct Case {
        std::string bytes;
        char32_t code;
        std::size_t length;
        bool valid;
        bool incomplete = false;
    } cases[] = {
        {"a", U'a', 1, true},
        {"\x7f", U'\x7f', 1, true},
        {"\xc2\x80", U'\u0080', 2, true},  // the first of each length
        {"\xe0\xa0\x80", U'\u0800', 3, true},
        {"\xf0\x90\x80\x80", U'\U00010000', 4, true},
        {"\xc3\xa9", U'\u00e9', 2, true},
        {"\xe6\xbc\xa2", U'\u6f22', 3, true},
        {"\xed\x9f\xbf", U'\ud7ff', 3, true},  // just below the surrogates
        {"\xee\x80\x80", U'\ue000', 3, true},  // just above them
        {"\xf0\x9f\x98\x80", U'\U0001F600', 4, true},
        {"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4, true},
        {"\x80", 0, 1, false},  // continuation byte alone
        {"\xbf", 0, 1, false},
        {"\xc0\x80", 0, 1, false},          // overlong NUL
        {"\xc1\xbf", 0, 1, false},          // overlong DEL
        {"\xe0\x80\xaf", 0, 1, false},      // overlong slash
        {"\xe0\x9f\xbf", 0, 1, false},      // overlong U+07FF
        {"\xf0\x8f\xbf\xbf", 0, 1, false},  // overlong U+FFFF
        {"\xed\xa0\x80", 0, 1, false},      // first surrogate
        {"\xed\xbf\xbf", 0, 1, false},      // last surrogate
        {"\xf4\x90\x80\x80", 0, 1, false},  // past U+10FFFF
        {"\xf5\x80\x80\x80", 0, 1, false},
        {"\xff", 0, 1, false},
        {"\xe6"
         "a"
         "\xa2",
         0, 1, false},                             // interrupted
        {"\xc3\xc3\xa9", 0, 1, false},             // interrupted by a lead byte
        {"\xe6\xbc\xa2\xa2", U'\u6f22', 3, true},  // a stray byte after is not part of it
        // Cut short: valid so far, so more bytes may come.
        {"\xc3", 0, 1, false, true},
        {"\xe6\xbc", 0, 1, false, true},
        {"\xf0\x9f\x98", 0, 1, false, true},
        {"\xe0", 0, 1, false, true},
        // Cut short, but no byte could mend it.
        {"\xe0\x80", 0, 1, false},
        {"\xed\xa0", 0, 1, false},
        {"\xf4\x90", 0, 1, false},
    };
    for (const auto& c : cases) {
        auto decoded = decode(c.bytes, 0);
        EXPECT_EQ(decoded.valid, c.valid) << c.bytes;
        EXPECT_EQ(decoded.length, c.length) << c.bytes;
        EXPECT_EQ(decoded.incomplete, c.incomplete) << c.bytes;
        if (c.valid) {
            EXPECT_EQ(decoded.code, c.code) << c.bytes;
        }
    }
}

TEST(DecodeUtf8, ReadsAtAnyPositionAndNeverPastTheText) {
    std::string text = "a\xc3\xa9\xe6\xbc";
    EXPECT_EQ(decode(text, 1).code, U'\u00e9');
    EXPECT_EQ(decode(text, 2).valid, false);  // inside a character
    EXPECT_EQ(decode(text, 3).incomplete, true);
    // A view that ends inside a character does not see the bytes beyond it.
    std::string_view cut = std::string_view("\xc3\xa9").substr(0, 1);
    EXPECT_TRUE(decode(cut, 0).incomplete);
}

TEST(AppendUtf8, WritesTheShortestFormThatDecodesBack) {
    struct Case {
        char32_t code;
        std::string bytes;
    } cases[] = {
        {U'\0', std::string(1, '\0')},
        {U'a', "a"},
        {U'\x7f', "\x7f"},
        {U'\u0080', "\xc2\x80"},
        {U'\u07ff', "\xdf\xbf"},
        {U'\u0800', "\xe0\xa0\x80"},
        {U'\ud7ff', "\xed\x9f\xbf"},
        {U'\ue000', "\xee\x80\x80"},
        {U'\uffff', "\xef\xbf\xbf"},
        {U'\U00010000', "\xf0\x90\x80\x80"},
        {U'\U0010FFFF', "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        append(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.code);
        auto decoded = decode(c.bytes, 0);
        EXPECT_TRUE(decoded.valid);
        EXPECT_EQ(decoded.code, c.code);
        EXPECT_EQ(decoded.length, c.bytes.size());
    }
}

TEST(LastCharacterStart, StepsBackOverOneWholeCharacter) {
    struct Case {
        std::string text;
        std::size_t start;
    } cases[] = {
        {"", 0},
        {"a", 0},
        {"ab", 1},
        {"a\xc3\xa9", 1},
        {"\xe6\xbc\xa2", 0},
        {"a\xf0\x9f\x98\x80", 1},
        {"a\x80\x80", 0},  // stray continuation bytes go with what stands before them
    };
    for (const auto& c : cases) {
        EXPECT_EQ(last_character_start(c.text), c.start) << c.text;
    }
}

}  // namespace
