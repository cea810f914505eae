#pragma once

#include <array>
#include <string>
#include <string_view>

namespace prompt {

// The simple Unicode case folding of one code point (A -> a, Ä -> ä, Σ -> σ),
// from a table built from the Unicode data files.
char32_t fold_case(char32_t code);

// A filter text folded once, so that every entry can be tested against it
// without copying the entry.
struct Needle {
    std::u32string folded;
    bool ascii = true;               // every folded code point is ASCII
    bool matches_non_ascii = false;  // ...yet a non-ASCII letter folds to one of them (K, ſ)
    // The bytes that can start a character folding to the first code point:
    // a text is decoded only from them.
    std::array<bool, 256> starts{};
};
Needle make_needle(std::string_view typed);

// Whether `text` holds the needle, ignoring case. An empty needle is in every
// text. Broken UTF-8 in either side is compared byte by byte.
bool contains_folded(std::string_view text, const Needle& needle);

}  // namespace prompt
