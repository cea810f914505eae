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
        char32_t code = 0;  // looked at only where valid
        std::size_t length = 1;
        bool valid = false;
        bool incomplete = false;
    } cases[] = {
        {.bytes = "a", .code = U'a', .valid = true},
        {.bytes = "\x7f", .code = U'\x7f', .valid = true},
        // The first of each length.
        {.bytes = "\xc2\x80", .code = U'\u0080', .length = 2, .valid = true},
        {.bytes = "\xe0\xa0\x80", .code = U'\u0800', .length = 3, .valid = true},
        {.bytes = "\xf0\x90\x80\x80", .code = U'\U00010000', .length = 4, .valid = true},
        {.bytes = "\xc3\xa9", .code = U'\u00e9', .length = 2, .valid = true},
        {.bytes = "\xe6\xbc\xa2", .code = U'\u6f22', .length = 3, .valid = true},
        // Just below the surrogates.
        {.bytes = "\xed\x9f\xbf", .code = U'\ud7ff', .length = 3, .valid = true},
        // Just above them.
        {.bytes = "\xee\x80\x80", .code = U'\ue000', .length = 3, .valid = true},
        {.bytes = "\xf0\x9f\x98\x80", .code = U'\U0001F600', .length = 4, .valid = true},
        {.bytes = "\xf4\x8f\xbf\xbf", .code = U'\U0010FFFF', .length = 4, .valid = true},
        {.bytes = "\x80"},  // continuation byte alone
        {.bytes = "\xbf"},
        {.bytes = "\xc0\x80"},          // overlong NUL
        {.bytes = "\xc1\xbf"},          // overlong DEL
        {.bytes = "\xe0\x80\xaf"},      // overlong slash
        {.bytes = "\xe0\x9f\xbf"},      // overlong U+07FF
        {.bytes = "\xf0\x8f\xbf\xbf"},  // overlong U+FFFF
        {.bytes = "\xed\xa0\x80"},      // first surrogate
        {.bytes = "\xed\xbf\xbf"},      // last surrogate
        {.bytes = "\xf4\x90\x80\x80"},  // past U+10FFFF
        {.bytes = "\xf5\x80\x80\x80"},
        {.bytes = "\xff"},
        {.bytes = "\xe6"
                  "a"
                  "\xa2"},          // interrupted
        {.bytes = "\xc3\xc3\xa9"},  // interrupted by a lead byte
        // A stray byte after is not part of it.
        {.bytes = "\xe6\xbc\xa2\xa2", .code = U'\u6f22', .length = 3, .valid = true},
        // Cut short: valid so far, so more bytes may come.
        {.bytes = "\xc3", .incomplete = true},
        {.bytes = "\xe6\xbc", .incomplete = true},
        {.bytes = "\xf0\x9f\x98", .incomplete = true},
        {.bytes = "\xe0", .incomplete = true},
        // Cut short, but no byte could mend it.
        {.bytes = "\xe0\x80"},
        {.bytes = "\xed\xa0"},
        {.bytes = "\xf4\x90"},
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
