/*
 * Splits a text into line entries in one pass over its bytes, without copying any of them. The
 * loop asks break_length at each byte whether a line ends there, and on a break stores the stretch
 * since the last one unless it is a comment. The line number moves on for comments too, so it
 * matches what an editor shows for plain line breaks.
 */
#include "catalogue/line_list.h"

#include <algorithm>

#include "utf8/utf8.h"

namespace catalogue {
namespace {

// Length of the line break that starts at `at`, or 0 when none starts there.
std::size_t break_length(std::string_view text, std::size_t at) {
    switch (static_cast<unsigned char>(text[at])) {
        case '\r':
            // Taking CR LF as one keeps "a\r\nb" at two entries, with no empty one between them.
            return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
        case '\n':
        case 0x0B:
        case 0x0C:
        case 0x1C:
        case 0x1D:
        case 0x1E:
            return 1;
        default:
            break;
    }
    // NEL, and the line and paragraph separators.
    utf8::Decoded decoded = utf8::decode(text, at);
    // The caller steps byte by byte and so also asks about the middle of a character: the 85 in C3
    // 85 is a continuation byte, not a NEL, and `valid` keeps it from breaking the line.
    bool breaks =
        decoded.valid && (decoded.code == 0x85 || decoded.code == 0x2028 || decoded.code == 0x2029);
    return breaks ? decoded.length : 0;
}

}  // namespace

bool is_comment(std::string_view line) {
    auto first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '#';
}

Result<std::vector<Line>, text::TextError> read_line_list(std::string_view text) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    std::vector<Line> entries;
    // Room for every LF-ended line: a long list is filled without being moved.
    entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = text.starts_with(byte_order_mark) ? byte_order_mark.size() : 0;
    std::size_t at = start;
    std::size_t line = 1;
    std::size_t line_start = start;
    while (at < text.size()) {
        // Tested before the line is known to be a comment, so a NUL in a comment is an error too.
        if (text[at] == '\0') {
            return Unexpected{text::TextError{line, at - line_start + 1, "NUL byte in entry"}};
        }
        std::size_t length = break_length(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        auto entry = text.substr(start, at - start);
        if (!is_comment(entry)) entries.push_back({entry, line});
        at += length;
        start = at;
        line_start = at;
        ++line;
    }
    // A last line without a break is added here. After "a\n", `start` equals the size and nothing
    // is added.
    if (start < text.size() && !is_comment(text.substr(start))) {
        entries.push_back({text.substr(start), line});
    }
    return entries;
}

}  // namespace catalogue
