#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace prompt {

// The columns a terminal gives one printable code point: 0 for combining marks
// and invisible format characters, 2 for wide East Asian characters, else 1.
// Taken from a table built from the Unicode data files, not from the C
// library's locale.
int codepoint_width(char32_t code);

// Text the way the prompt may send it to the terminal (escaped as
// prompt/escape.h says), cut to `columns`. Text wider than `columns` ends in
// "…" and is never cut inside a character or an escape.
struct Fitted {
    std::string text;
    std::size_t width = 0;
};
Fitted fit_text(std::string_view raw, std::size_t columns);

// Columns the escaped form of `raw` takes.
std::size_t display_width(std::string_view raw);

}  // namespace prompt
