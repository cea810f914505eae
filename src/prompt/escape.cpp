/*
 * Rewrites raw text so that control characters and broken bytes appear as visible ASCII escapes
 * instead of acting on the terminal. shown_at decides for one character, append_shown writes the
 * result, and append_escaped walks the string by the byte lengths shown_at reports. An escape
 * length of zero means the character is shown as it is.
 */
#include "prompt/escape.h"

#include "catalogue/utf8.h"

namespace prompt {
namespace {

// Characters that reorder or break the line around them: a catalogue line
// must not be able to make the list show something else than it holds.
bool is_layout_control(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

Shown shown_at(std::string_view raw, std::size_t position) {
    catalogue::Decoded decoded = catalogue::decode_utf8(raw, position);
    Shown shown;
    shown.length = decoded.length;
    if (!decoded.valid) {
        auto byte = static_cast<unsigned char>(raw[position]);
        // High half first, then low: byte 0xFF becomes \xff.
        shown.escape = {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
        shown.escape_length = 4;
    } else if (decoded.code < 0x20 || decoded.code == 0x7F) {
        // Adding 0x40 gives the caret letter: 0x1B becomes ^[ and a newline ^J. 0x7F does not fit
        // that sum and gets ^? instead.
        shown.escape = {'^', static_cast<char>(decoded.code == 0x7F ? '?' : decoded.code + 0x40)};
        shown.escape_length = 2;
    } else if ((decoded.code >= 0x80 && decoded.code < 0xA0) || is_layout_control(decoded.code)) {
        shown.escape = {'\\', 'u'};
        for (int shift = 12, at = 2; shift >= 0; shift -= 4, ++at) {
            shown.escape[static_cast<std::size_t>(at)] = hex_digits[(decoded.code >> shift) & 0xF];
        }
        shown.escape_length = 6;
    } else {
        shown.code = decoded.code;
    }
    return shown;
}

void append_shown(std::string& out, std::string_view raw, std::size_t position,
                  const Shown& shown) {
    if (shown.escape_length == 0) {
        out.append(raw.substr(position, shown.length));
    } else {
        out.append(shown.escape.data(), shown.escape_length);
    }
}

void append_escaped(std::string& out, std::string_view raw) {
    for (std::size_t position = 0; position < raw.size();) {
        Shown shown = shown_at(raw, position);
        append_shown(out, raw, position, shown);
        position += shown.length;
    }
}

}  // namespace prompt
