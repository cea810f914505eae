#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// The one reader and writer of UTF-8 in the tool: the line cutter, the mapping
// reader and the prompt (keys, widths, escaping, matching) all go through it.

// One step through UTF-8 text: the code point at `position` and the number of
// bytes it takes. A byte that starts no valid sequence (a stray continuation
// byte, an overlong form, a surrogate, a value past U+10FFFF, a cut sequence)
// comes back as not valid with a length of one, so that nothing is ever
// skipped. `incomplete` tells a sequence that is valid as far as it goes but
// runs past the end of the text (more bytes may yet come) from one that no
// further byte could mend.
struct Decoded {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false;
    bool incomplete = false;
};
Decoded decode(std::string_view text, std::size_t position);

// Puts the UTF-8 form of `code` at the end of `out`. `code` is a Unicode scalar
// value: at most U+10FFFF and no surrogate.
void append(std::string& out, char32_t code);

// Where the last character of `text` starts, stepping back over continuation
// bytes; 0 for an empty text.
std::size_t last_character_start(std::string_view text);

}  // namespace utf8
