#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace prompt {

// One step through UTF-8 text: the code point at `position` and the number of
// bytes it takes. A byte that starts no valid sequence (a stray continuation
// byte, an overlong form, a surrogate, a value past U+10FFFF, a cut sequence)
// comes back as not valid with a length of one, so that nothing is ever skipped.
struct Decoded {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false;
};
Decoded decode_utf8(std::string_view text, std::size_t position);

// The columns a terminal gives one printable code point: 0 for combining marks
// and invisible format characters, 2 for wide East Asian characters, else 1.
// Taken from a table built from the Unicode data files, not from the C
// library's locale.
int codepoint_width(char32_t code);

// Text the way the prompt may send it to the terminal, cut to `columns`: an
// entry never drives the terminal, so control characters (escape sequences
// included), line and paragraph separators, bidirectional controls and broken
// UTF-8 are shown escaped (^[ for ESC, \u202e, \xff). Text wider than
// `columns` ends in "…" and is never cut inside a character or an escape.
struct Fitted {
    std::string text;
    std::size_t width = 0;
};
Fitted fit_text(std::string_view raw, std::size_t columns);

// The escaped form of `raw`, whole, put at the end of `out`: what every
// catalogue text looks like when the tool writes it, in the terminal list and
// in line mode alike.
void append_escaped(std::string& out, std::string_view raw);

// Columns the escaped form of `raw` takes.
std::size_t display_width(std::string_view raw);

}  // namespace prompt
