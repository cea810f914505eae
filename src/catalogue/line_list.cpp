#include "catalogue/line_list.h"

#include <algorithm>

namespace catalogue {
namespace {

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

}  // namespace

std::variant<std::vector<std::string_view>, TextError> read_line_list(std::string_view text) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    std::vector<std::string_view> entries;
    // Room for every LF-ended line and the entry each caller appends ("Exit" or
    // "Back to Main Menu"): the list is then filled without being moved.
    entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 2);
    std::size_t start = text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    std::size_t at = start;
    std::size_t line = 1;
    std::size_t line_start = start;
    while (at < text.size()) {
        // Most bytes can start no break and are no NUL: step over them at once.
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte != 0xC2 && byte != 0xE2) {
            ++at;
            continue;
        }
        if (byte == 0) return TextError{line, at - line_start + 1, "NUL byte in entry"};
        std::size_t length = break_length(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        entries.push_back(text.substr(start, at - start));
        at += length;
        start = at;
        line_start = at;
        ++line;
    }
    if (start < text.size()) entries.push_back(text.substr(start));
    return entries;
}

}  // namespace catalogue
