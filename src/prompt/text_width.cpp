#include "prompt/text_width.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>

namespace prompt {
namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "prompt/width_table.inc"

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t code) {
    auto after = std::upper_bound(
        std::begin(ranges), std::end(ranges), code,
        [](char32_t value, const CodeRange& range) { return value < range.first; });
    return after != std::begin(ranges) && code <= std::prev(after)->last;
}

// Characters that reorder or break the line around them: a catalogue line
// must not be able to make the list show something else than it holds.
bool is_layout_control(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

constexpr char hex_digits[] = "0123456789abcdef";

// One drawn unit of text: a printable character as it is, or the escaped
// form of something that must not reach the terminal.
struct Unit {
    std::size_t length = 0;  // bytes of the raw text it stands for
    std::size_t width = 0;
    std::array<char, 8> escape{};
    std::size_t escape_length = 0;  // 0: copy the raw bytes
};

Unit next_unit(std::string_view text, std::size_t position) {
    Decoded decoded = decode_utf8(text, position);
    Unit unit;
    unit.length = decoded.length;
    if (!decoded.valid) {
        auto byte = static_cast<unsigned char>(text[position]);
        unit.escape = {'\\', 'x', hex_digits[byte >> 4], hex_digits[byte & 0xF]};
        unit.escape_length = 4;
    } else if (decoded.code < 0x20 || decoded.code == 0x7F) {
        unit.escape = {'^', static_cast<char>(decoded.code == 0x7F ? '?' : decoded.code + 0x40)};
        unit.escape_length = 2;
    } else if ((decoded.code >= 0x80 && decoded.code < 0xA0) || is_layout_control(decoded.code)) {
        unit.escape = {'\\', 'u'};
        for (int shift = 12, at = 2; shift >= 0; shift -= 4, ++at) {
            unit.escape[static_cast<std::size_t>(at)] = hex_digits[(decoded.code >> shift) & 0xF];
        }
        unit.escape_length = 6;
    } else {
        unit.width = static_cast<std::size_t>(codepoint_width(decoded.code));
        return unit;
    }
    unit.width = unit.escape_length;
    return unit;
}

void append_unit(std::string& out, std::string_view text, std::size_t position, const Unit& unit) {
    if (unit.escape_length == 0) {
        out.append(text.substr(position, unit.length));
    } else {
        out.append(unit.escape.data(), unit.escape_length);
    }
}

}  // namespace

Decoded decode_utf8(std::string_view text, std::size_t position) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char lead = byte(position);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return {};
    }
    if (position + length > text.size()) return {};
    for (std::size_t at = 1; at < length; ++at) {
        unsigned char next = byte(position + at);
        if ((next & 0xC0) != 0x80) return {};
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, length, true};
}

int codepoint_width(char32_t code) {
    if (code < 0x300) return 1;
    if (in_ranges(zero_width_ranges, code)) return 0;
    if (in_ranges(wide_ranges, code)) return 2;
    return 1;
}

Fitted fit_text(std::string_view raw, std::size_t columns) {
    static constexpr std::string_view ellipsis = "…";
    Fitted fitted;
    // Everything up to `cut` fits beside an ellipsis; it is used only when the
    // whole text turns out wider than `columns`.
    std::size_t cut = 0;
    std::size_t cut_width = 0;
    std::size_t used = 0;
    std::size_t position = 0;
    while (position < raw.size()) {
        Unit unit = next_unit(raw, position);
        if (used + unit.width > columns) {
            fitted.text.resize(cut);
            fitted.width = cut_width;
            if (columns > 0) {
                fitted.text.append(ellipsis);
                fitted.width += 1;
            }
            return fitted;
        }
        used += unit.width;
        append_unit(fitted.text, raw, position, unit);
        if (used + 1 <= columns) {
            cut = fitted.text.size();
            cut_width = used;
        }
        position += unit.length;
    }
    fitted.width = used;
    return fitted;
}

void append_escaped(std::string& out, std::string_view raw) {
    // Printable ASCII, nearly every catalogue line, stands as it is.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        out.append(raw);
        return;
    }
    out.append(fit_text(raw, std::numeric_limits<std::size_t>::max()).text);
}

std::size_t display_width(std::string_view raw) {
    std::size_t width = 0;
    for (std::size_t position = 0; position < raw.size();) {
        Unit unit = next_unit(raw, position);
        width += unit.width;
        position += unit.length;
    }
    return width;
}

}  // namespace prompt
