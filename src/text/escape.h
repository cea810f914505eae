#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Where catalogue text is made safe to write to a terminal, in the list and in
// line mode alike: an entry never drives the terminal, so control characters
// (escape sequences included), C1 controls, line and paragraph separators,
// bidirectional controls and broken UTF-8 are shown escaped (^[ for ESC,
// \u202e, \xff); everything else stands as it is.

// How one character of raw text stands on screen: as itself when printable,
// else escaped (a control, a broken byte), since it must not reach the terminal.
struct Glyph {
    std::size_t length = 1;  // bytes of the raw text it stands for
    char32_t code = 0;       // the character, when it stands as it is
    std::array<char, 8> escape{};
    std::size_t escape_length = 0;  // 0: the raw bytes stand as they are
};
Glyph glyph_at(std::string_view raw, std::size_t position);

// Puts `glyph`, found at `position` of `raw`, at the end of `out`.
void append_glyph(std::string& out, std::string_view raw, std::size_t position, const Glyph& glyph);

// The escaped form of `raw`, whole, put at the end of `out`.
void append_escaped(std::string& out, std::string_view raw);

}  // namespace text
