#include "catalogue/words.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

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

}  // namespace
