/*
 * Turns raw text into a form that can be shown on a terminal, one character at a time. glyph_at
 * decides whether a character stands as it is or gets an escape, append_glyph writes that decision
 * out, and append_escaped runs the two over a whole text.
 */
#include "text/escape.h"

#include "utf8/utf8.h"

namespace text {
namespace {

// Characters that reorder or break the line around them: a catalogue line
// must not be able to make the list show something else than it holds.
bool is_layout_control(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

// position must lie inside raw, since a broken byte is read from there directly.
Glyph glyph_at(std::string_view raw, std::size_t position) {
    utf8::Decoded decoded = utf8::decode(raw, position);
    Glyph glyph;
    glyph.length = decoded.length;
    if (!decoded.valid) {
        auto byte = static_cast<unsigned char>(raw[position]);
        glyph.escape = {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
        glyph.escape_length = 4;
    } else if (decoded.code < 0x20 || decoded.code == 0x7F) {
        // Adding 0x40 gives the caret letter: ESC, 0x1B, becomes 0x5B, so "^[". DEL has no such
        // partner and is shown as "^?".
        glyph.escape = {'^', static_cast<char>(decoded.code == 0x7F ? '?' : decoded.code + 0x40)};
        glyph.escape_length = 2;
    } else if ((decoded.code >= 0x80 && decoded.code < 0xA0) || is_layout_control(decoded.code)) {
        glyph.escape = {'\\', 'u'};
        for (int shift = 12, at = 2; shift >= 0; shift -= 4, ++at) {
            glyph.escape[static_cast<std::size_t>(at)] = hex_digits[(decoded.code >> shift) & 0xF];
        }
        glyph.escape_length = 6;
    } else {
        glyph.code = decoded.code;
    }
    return glyph;
}

void append_glyph(std::string& out, std::string_view raw, std::size_t position,
                  const Glyph& glyph) {
    if (glyph.escape_length == 0) {
        out.append(raw.substr(position, glyph.length));
    } else {
        out.append(glyph.escape.data(), glyph.escape_length);
    }
}

void append_escaped(std::string& out, std::string_view raw) {
    for (std::size_t position = 0; position < raw.size();) {
        Glyph glyph = glyph_at(raw, position);
        append_glyph(out, raw, position, glyph);
        // The loop ends only because each glyph covers at least one byte.
        position += glyph.length;
    }
}

}  // namespace text
