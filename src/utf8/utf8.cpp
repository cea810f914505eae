#include "utf8/utf8.h"

namespace utf8 {
namespace {

// The bytes a sequence may hold right after its lead byte: narrower than
// 80..BF after E0, ED, F0 and F4, which keeps out overlong forms, surrogates
// and values past U+10FFFF with one test of the second byte.
struct Lead {
    std::size_t length = 0;  // 0: the byte starts no sequence
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead lead_of(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {};
}

}  // namespace

Decoded decode(std::string_view text, std::size_t position) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char first = byte(position);
    if (first < 0x80) return {first, 1, true, false};
    const Lead lead = lead_of(first);
    if (lead.length == 0) return {};
    char32_t code = first & (0x7F >> lead.length);
    for (std::size_t at = 1; at < lead.length; ++at) {
        if (position + at >= text.size()) return {0, 1, false, true};
        const unsigned char next = byte(position + at);
        const unsigned char low = at == 1 ? lead.low : 0x80;
        const unsigned char high = at == 1 ? lead.high : 0xBF;
        if (next < low || next > high) return {};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, lead.length, true, false};
}

void append(std::string& out, char32_t code) {
    auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

std::size_t last_character_start(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
    }
    return start;
}

}  // namespace utf8
