#include "menu/line_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/huge_pages.h"

namespace menu {
namespace {

// Whether a break may start with this byte: one of the C0 separators, or the
// first byte of NEL (C2 85) or of U+2028/U+2029 (E2 80 A8/A9).
bool may_start_break(unsigned char byte) {
    return (byte >= 0x0A && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1E) || byte == 0xC2 ||
           byte == 0xE2;
}

constexpr std::uint64_t every_byte(unsigned char byte) {
    return 0x0101010101010101ULL * byte;
}

// One flag bit per byte (its top bit) for the bytes of an 8-byte word that are
// below 0x20, 0xC2 or 0xE2: a cheap filter that lets most of a catalogue
// through a word at a time. Bytes it stops at (a tab, say) are then looked at
// one by one. Only the lowest flag is exact (a borrow may flag a byte after a
// true one), and only the lowest one is used.
std::uint64_t candidate_flags(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    constexpr std::uint64_t high_bits = every_byte(0x80);
    auto has_zero_byte = [](std::uint64_t w) { return (w - every_byte(0x01)) & ~w & high_bits; };
    std::uint64_t below_space = (word - every_byte(0x20)) & ~word & high_bits;
    return below_space | has_zero_byte(word ^ every_byte(0xC2)) |
           has_zero_byte(word ^ every_byte(0xE2));
}

// The position of the next byte at or after `at` that may start a break, or
// the text's size.
std::size_t next_candidate(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the instructions for
    // it (every x86-64 does): unsigned below 0x20, or 0xC2, or 0xE2.
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i nel_lead = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i separator_lead = _mm_set1_epi8(static_cast<char>(0xE2));
    while (text.size() - at >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(_mm_min_epu8(bytes, below), bytes),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, nel_lead), _mm_cmpeq_epi8(bytes, separator_lead)));
        auto flags = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (flags != 0) {
            std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(flags));
            if (may_start_break(static_cast<unsigned char>(text[candidate]))) return candidate;
            flags &= flags - 1;
        }
        at += 16;
    }
#endif
    constexpr std::size_t word = sizeof(std::uint64_t);
    while (text.size() - at >= word) {
        std::uint64_t flags = candidate_flags(text.data() + at);
        if (flags == 0) {
            at += word;
            continue;
        }
        // The first flagged byte is the lowest one in memory: the lowest bit
        // on a little-endian machine, the highest on a big-endian one.
        if constexpr (std::endian::native == std::endian::little) {
            at += static_cast<std::size_t>(std::countr_zero(flags)) / 8;
        } else {
            at += static_cast<std::size_t>(std::countl_zero(flags)) / 8;
        }
        if (may_start_break(static_cast<unsigned char>(text[at]))) return at;
        ++at;
    }
    for (; at < text.size(); ++at)
        if (may_start_break(static_cast<unsigned char>(text[at]))) return at;
    return text.size();
}

// Length of the line break that starts at `at`, or 0 when none starts there.
std::size_t break_length(std::string_view text, std::size_t at) {
    switch (static_cast<unsigned char>(text[at])) {
        case '\r':
            return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
        case '\n':
        case 0x0B:
        case 0x0C:
        case 0x1C:
        case 0x1D:
        case 0x1E:
            return 1;
        case 0xC2:  // NEL is C2 85 in UTF-8
            return at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85 ? 2 : 0;
        case 0xE2:  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9
            if (at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
                auto last = static_cast<unsigned char>(text[at + 2]);
                if (last == 0xA8 || last == 0xA9) return 3;
            }
            return 0;
        default:
            return 0;
    }
}

// Calls `entry(start, length)` for every entry of the text, in order.
template <typename OnEntry>
void cut_entries(std::string_view text, OnEntry entry) {
    std::size_t start = 0;
    std::size_t at = next_candidate(text, 0);
    while (at < text.size()) {
        std::size_t length = break_length(text, at);
        if (length == 0) {
            at = next_candidate(text, at + 1);
            continue;
        }
        entry(start, at - start);
        start = at + length;
        at = next_candidate(text, start);
    }
    if (start < text.size()) entry(start, text.size() - start);
}

}  // namespace

std::vector<std::string_view> read_line_list(std::string_view text) {
    // Counting first costs a second scan but saves growing the list, which
    // would move every entry and touch twice the memory. The one spare place
    // is for the entry every caller appends ("Exit" or "Back to Main Menu").
    std::size_t count = 0;
    cut_entries(text, [&count](std::size_t, std::size_t) { ++count; });
    std::vector<std::string_view> entries;
    constexpr std::size_t entry_size = sizeof(std::string_view);
    entries.reserve(host::huge_page_fit((count + 1) * entry_size) / entry_size);
    host::advise_huge_pages(entries.data(), entries.capacity() * entry_size);
    cut_entries(text, [&](std::size_t start, std::size_t length) {
        entries.emplace_back(text.data() + start, length);
    });
    return entries;
}

}  // namespace menu
