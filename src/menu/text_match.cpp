/*
 * Finds a typed needle inside a text without regard to case. make_needle folds the typed text
 * once; contains_folded then folds the searched text as it goes and compares code points. An
 * all-ASCII needle first gets a byte scan without decoding, and the decoding scan follows only if
 * that one meets a byte from 0x80 up.
 */
#include "menu/text_match.h"

#include <algorithm>
#include <iterator>

#include "menu/text_width.h"

namespace menu {
namespace {

struct CaseFold {
    char32_t from;
    char32_t to;
};

#include "menu/fold_table.inc"

constexpr char32_t lower_ascii(char32_t code) {
    return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

// Broken bytes become code points no valid character can have, so that they
// match only the same broken byte.
constexpr char32_t broken_byte_base = 0x110000;

// Sets length to the bytes read, which callers add to reach the next character. A broken byte 0xFF
// comes back as 0x1100FF.
char32_t folded_at(std::string_view text, std::size_t position, std::size_t& length) {
    auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
        length = 1;
        return lower_ascii(byte);
    }
    Decoded decoded = decode_utf8(text, position);
    length = decoded.length;
    return decoded.valid ? fold_case(decoded.code) : broken_byte_base + byte;
}

bool matches_at(std::string_view text, std::size_t position, const std::u32string& folded) {
    for (char32_t wanted : folded) {
        if (position >= text.size()) return false;
        std::size_t length = 0;
        if (folded_at(text, position, length) != wanted) return false;
        position += length;
    }
    return true;
}

// Plain ASCII on both sides is by far the common case (package names), and
// checked with no decoding at all. Returns false with `fell_back` set when
// the text turns out to hold other bytes.
bool contains_ascii(std::string_view text, const std::u32string& folded, bool& fell_back) {
    fell_back = false;
    const std::size_t size = text.size();
    const std::size_t needed = folded.size();
    // The needle must not be empty here; contains_folded answers that case before calling. The
    // cast loses nothing, as each code is below 0x80.
    const auto first = static_cast<char>(folded[0]);
    for (std::size_t position = 0; position < size; ++position) {
        auto byte = static_cast<unsigned char>(text[position]);
        // Tested before the length check below, so a high byte in the tail is noticed even where
        // the needle no longer fits. Its character can still match if the table folds it to an
        // ASCII letter.
        if (byte >= 0x80) {
            fell_back = true;
            return false;
        }
        // The remaining length is compared without adding to position, and it keeps position + at
        // inside the text in the loop below.
        if (static_cast<char>(lower_ascii(byte)) != first || size - position < needed) continue;
        std::size_t at = 1;
        while (at < needed) {
            auto next = static_cast<unsigned char>(text[position + at]);
            if (next >= 0x80 || lower_ascii(next) != folded[at]) break;
            ++at;
        }
        if (at == needed) return true;
    }
    return false;
}

}  // namespace

char32_t fold_case(char32_t code) {
    if (code < 0x80) return lower_ascii(code);
    // The binary search needs case_folds sorted by from. A code without a row is returned
    // unchanged.
    auto found =
        std::lower_bound(std::begin(case_folds), std::end(case_folds), code,
                         [](const CaseFold& fold, char32_t value) { return fold.from < value; });
    return found != std::end(case_folds) && found->from == code ? found->to : code;
}

Needle make_needle(std::string_view typed) {
    Needle needle;
    for (std::size_t position = 0; position < typed.size();) {
        std::size_t length = 0;
        char32_t code = folded_at(typed, position, length);
        needle.folded.push_back(code);
        // Looks at the folded code, so a typed character that folds into ASCII keeps the fast scan
        // available.
        if (code >= 0x80) needle.ascii = false;
        position += length;
    }
    return needle;
}

bool contains_folded(std::string_view text, const Needle& needle) {
    if (needle.folded.empty()) return true;
    if (needle.ascii) {
        bool fell_back = false;
        if (contains_ascii(text, needle.folded, fell_back)) return true;
        if (!fell_back) return false;
    }
    for (std::size_t position = 0; position < text.size();) {
        if (matches_at(text, position, needle.folded)) return true;
        std::size_t length = 0;
        // Called only for the length: stepping by whole characters keeps a match from starting
        // inside one.
        folded_at(text, position, length);
        position += length;
    }
    return false;
}

}  // namespace menu
