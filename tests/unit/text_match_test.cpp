#include "prompt/text_match.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FoldCase, UsesSimpleUnicodeFolding) {
    EXPECT_EQ(prompt::fold_case(U'A'), U'a');
    EXPECT_EQ(prompt::fold_case(U'z'), U'z');
    EXPECT_EQ(prompt::fold_case(U'\u00c4'), U'\u00e4');  // Ä
    EXPECT_EQ(prompt::fold_case(U'\u03a3'), U'\u03c3');  // Σ
    EXPECT_EQ(prompt::fold_case(U'\u03c2'), U'\u03c3');  // final ς
    EXPECT_EQ(prompt::fold_case(U'\u212a'), U'k');       // Kelvin sign
    EXPECT_EQ(prompt::fold_case(U'\U00010400'), U'\U00010428');
    EXPECT_EQ(prompt::fold_case(U'\u6f22'), U'\u6f22');
}

TEST(ContainsFolded, MatchesSubstringsIgnoringCase) {
    struct Case {
        std::string text;
        std::string typed;
        bool found;
    } cases[] = {
        {"Firefox", "fire", true},
        {"FIREFOX", "fIrEf", true},
        {"thunderbird", "bird", true},
        {"aab", "ab", true},
        {"firefox", "", true},
        {"fox", "firefox", false},
        {"firefox", "fx", false},
        {"Ärger", "ä", true},
        {"ärger", "ÄRG", true},
        {"ΣΟΦΙΑ", "σοφ", true},
        {"日本語の本", "本", true},
        {"\u212a-pkg", "k-p", true},  // an ASCII filter finding a non-ASCII letter
        {"caf\xff", "\xff", true},    // broken bytes match only themselves
        {"cafe", "\xff", false},
        {"éa", "ea", false},
        // A filter is looked for from every character that folds to its first
        // one, also where another character shares that one's first byte.
        {"\u2014\u212a", "k", true},  // an em dash, then a Kelvin sign
        {"\u2014x", "k", false},
        {"a\u212a", "ak", true},
        {"Stra\u017f\u017fe", "SS", true},  // long s
        {"\u03b1\u03c2", "\u03a3", true},   // final sigma, found from capital sigma
        {"\u03a3", "\u03c2", true},
        // A broken continuation byte is not found inside a character.
        {"\xc3\xa9", "\xa9", false},
        {"\xa9x", "\xa9X", true},
        {"a\xc3", "\xc3", true},
        {"\xc3\xa9", "\xc3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prompt::contains_folded(c.text, prompt::make_needle(c.typed)), c.found)
            << c.text << " / " << c.typed;
    }
}

}  // namespace
