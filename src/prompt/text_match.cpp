#include "prompt/text_match.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "utf8/utf8.h"

namespace prompt {
namespace {

struct CaseFold {
    char32_t from;
    char32_t to;
};

#include "prompt/fold_table.inc"

constexpr char32_t lower_ascii(char32_t code) {
    return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

// ASCII letters that some other character folds to (k for the Kelvin sign,
// s for the long s): only a needle holding one of them can match non-ASCII
// text while being ASCII itself.
constexpr std::array<bool, 128> ascii_fold_targets = [] {
    std::array<bool, 128> targets{};
    for (const CaseFold& fold : case_folds) {
        if (fold.from >= 0x80 && fold.to < 0x80) targets[fold.to] = true;
    }
    return targets;
}();

constexpr std::array<unsigned char, 256> lower_bytes = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        table[value] = static_cast<unsigned char>(lower_ascii(value));
    }
    return table;
}();

// Broken bytes become code points no valid character can have, so that they
// match only the same broken byte.
constexpr char32_t broken_byte_base = 0x110000;

char32_t folded_at(std::string_view text, std::size_t position, std::size_t& length) {
    auto byte = static_cast<unsigned char>(text[position]);
    if (byte < 0x80) {
        length = 1;
        return lower_bytes[byte];
    }
    utf8::Decoded decoded = utf8::decode(text, position);
    length = decoded.length;
    return decoded.valid ? fold_case(decoded.code) : broken_byte_base + byte;
}

bool is_ascii(std::string_view text) {
    unsigned char seen = 0;
    for (char byte : text)
        seen |= static_cast<unsigned char>(byte);
    return seen < 0x80;
}

// An ASCII needle in raw bytes. Bytes of other characters are all 0x80 or
// above, so they never equal a needle byte and a match never starts or ends
// inside a character.
bool contains_ascii(std::string_view text, const std::u32string& folded) {
    const std::size_t needed = folded.size();
    if (needed > text.size()) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t last_start = text.size() - needed;
    const char32_t first = folded[0];
    for (std::size_t position = 0; position <= last_start; ++position) {
        if (lower_bytes[bytes[position]] != first) continue;
        std::size_t at = 1;
        while (at < needed && lower_bytes[bytes[position + at]] == folded[at])
            ++at;
        if (at == needed) return true;
    }
    return false;
}

// Any needle, decoding the text from the bytes that can start its first
// character. Those are ASCII or lead bytes, which no character holds inside
// it, so each is where a character starts.
bool contains_decoded(std::string_view text, const Needle& needle) {
    const std::u32string& folded = needle.folded;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t start = 0; start < text.size();) {
        if (!needle.starts[bytes[start]]) {
            ++start;
            continue;
        }
        std::size_t length = 0;
        char32_t code = folded_at(text, start, length);
        start += length;
        if (code != folded[0]) continue;
        std::size_t position = start;
        std::size_t at = 1;
        while (at < folded.size() && position < text.size() &&
               folded_at(text, position, length) == folded[at]) {
            position += length;
            ++at;
        }
        if (at == folded.size()) return true;
    }
    return false;
}

// The bytes that can start a character folding to `first`: the character
// itself and every one that folds to it. A broken continuation byte can sit
// inside a character, so a needle starting with one decodes from everywhere.
std::array<bool, 256> start_bytes(char32_t first) {
    std::array<bool, 256> starts{};
    auto lead_byte = [](char32_t code) {
        std::string encoded;
        utf8::append(encoded, code);
        return static_cast<unsigned char>(encoded[0]);
    };
    if (first >= broken_byte_base) {
        const char32_t byte = first - broken_byte_base;
        if (byte >= 0x80 && byte <= 0xBF) starts.fill(true);
        starts[byte] = true;
        return starts;
    }
    starts[lead_byte(first)] = true;
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        if (lower_ascii(byte) == first) starts[byte] = true;
    }
    for (const CaseFold& fold : case_folds) {
        if (fold.to == first) starts[lead_byte(fold.from)] = true;
    }
    return starts;
}

}  // namespace

char32_t fold_case(char32_t code) {
    if (code < 0x80) return lower_ascii(code);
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
        if (code >= 0x80) {
            needle.ascii = false;
        } else if (ascii_fold_targets[code]) {
            needle.matches_non_ascii = true;
        }
        position += length;
    }
    if (!needle.folded.empty()) needle.starts = start_bytes(needle.folded[0]);
    return needle;
}

bool contains_folded(std::string_view text, const Needle& needle) {
    if (needle.folded.empty()) return true;
    // Filtering a long list tests every entry on each key, so the common
    // cases skip decoding: an ASCII needle that no other character folds to,
    // and ASCII text against a needle that is not ASCII. Any other text is
    // decoded only where the needle's first character may start.
    if (needle.ascii && !needle.matches_non_ascii) return contains_ascii(text, needle.folded);
    if (!needle.ascii && is_ascii(text)) return false;
    return contains_decoded(text, needle);
}

}  // namespace prompt
