/*
 * Checks how text is cut into words, first as plain strings, then with starting columns.
 */
#include "catalogue/words.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// Quotes, semicolons and newlines are ordinary characters here, so 'c d' yields two words, each
// keeping its quote mark.
TEST(SplitWords, CutsAtRunsOfSpacesAndTabsOnly) {
    struct Case {
        std::string value;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"vim", {"vim"}},
        {"  gimp   inkscape\t\tkrita ", {"gimp", "inkscape", "krita"}},
        {"a;b $(x) 'c d'", {"a;b", "$(x)", "'c", "d'"}},
        {"a\nb", {"a\nb"}},
        {"-y --force", {"-y", "--force"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalogue::split_words(c.value), c.words) << c.value;
}

// Each word with the column it starts at, for errors that name its place.
TEST(PlacedWords, GiveEachWordItsColumn) {
    // Columns count from 1 and a tab takes one: gimp fills 3 to 6, the tab is 7, krita starts at
    // 8.
    auto words = catalogue::placed_words("  gimp\tkrita  x");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "gimp");
    EXPECT_EQ(words[0].column, 3u);
    EXPECT_EQ(words[1].text, "krita");
    EXPECT_EQ(words[1].column, 8u);
    EXPECT_EQ(words[2].text, "x");
    EXPECT_EQ(words[2].column, 15u);
}

}  // namespace
