/*
 * Measures text in terminal columns and cuts it to a given number of them. Both fit_text and
 * display_width walk the raw bytes one glyph at a time and price each glyph with width_of, so the
 * two agree on the room a text takes. The range tables are included after CodeRange because they
 * need that type.
 */
#include "prompt/text_width.h"

#include <algorithm>
#include <iterator>

#include "text/escape.h"

namespace prompt {
namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

#include "prompt/width_table.inc"

template <std::size_t N>
bool in_ranges(const CodeRange (&ranges)[N], char32_t code) {
    // The ranges must be sorted and not overlap: the last one starting at or before `code` is then
    // the only candidate. With 5-9 and 20-30, code 12 lands on 5-9 and fails its upper end.
    auto after = std::upper_bound(
        std::begin(ranges), std::end(ranges), code,
        [](char32_t value, const CodeRange& range) { return value < range.first; });
    return after != std::begin(ranges) && code <= std::prev(after)->last;
}

std::size_t width_of(const text::Glyph& glyph) {
    // An escape takes its own length in columns, whatever width the code point would have.
    if (glyph.escape_length != 0) return glyph.escape_length;
    return static_cast<std::size_t>(codepoint_width(glyph.code));
}

}  // namespace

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
        text::Glyph glyph = text::glyph_at(raw, position);
        const std::size_t width = width_of(glyph);
        if (used + width > columns) {
            fitted.text.resize(cut);
            fitted.width = cut_width;
            if (columns > 0) {
                fitted.text.append(ellipsis);
                fitted.width += 1;
            }
            return fitted;
        }
        used += width;
        text::append_glyph(fitted.text, raw, position, glyph);
        // The cut advances only while a column stays free for the ellipsis. In 3 columns "abcd"
        // has its cut after b, since c fills the last column, and d then forces "ab…"; "abc" comes
        // back whole.
        if (used + 1 <= columns) {
            cut = fitted.text.size();
            cut_width = used;
        }
        position += glyph.length;
    }
    fitted.width = used;
    return fitted;
}

std::size_t display_width(std::string_view raw) {
    std::size_t width = 0;
    for (std::size_t position = 0; position < raw.size();) {
        text::Glyph glyph = text::glyph_at(raw, position);
        width += width_of(glyph);
        position += glyph.length;
    }
    return width;
}

}  // namespace prompt
