/*
 * Turns one typed line into list positions or a hint, without reading or printing. The line is cut
 * at separators, each word must name an entry, and one bad word refuses the whole line. The hint
 * for an empty multiple choice comes from the caller; the others are built from the count.
 */
#include "prompt/answer.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace prompt {
namespace {

bool is_separator(char c, bool multiple) {
    return c == ' ' || c == '\t' || c == '\r' || (multiple && c == ',');
}

// The 0-based index a number word names, or nothing when it names no entry.
std::optional<std::size_t> entry_number(std::string_view word, std::size_t count) {
    std::size_t number = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    // from_chars stops at the first character that is no digit, so "12a" parses as 12 but fails
    // the end test.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if (number < 1 || number > count) return std::nullopt;
    return number - 1;
}

Unexpected<AnswerHint> range_hint(std::size_t count, bool multiple) {
    std::string range = "from 1 to " + std::to_string(count);
    if (multiple) return {{"answer with numbers " + range + ", separated by blanks or commas"}};
    return {{"answer with one number " + range}};
}

}  // namespace

Answer parse_answer(std::string_view typed, std::size_t count, bool multiple,
                    std::string_view nothing_marked) {
    std::vector<std::size_t> chosen;
    std::size_t at = 0;
    while (at < typed.size()) {
        if (is_separator(typed[at], multiple)) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < typed.size() && !is_separator(typed[end], multiple))
            ++end;
        auto index = entry_number(typed.substr(at, end - at), count);
        if (!index) return range_hint(count, multiple);
        chosen.push_back(*index);
        at = end;
    }
    if (chosen.empty()) {
        if (multiple) return Unexpected{AnswerHint{std::string(nothing_marked)}};
        return range_hint(count, multiple);
    }
    if (!multiple) {
        // Words are counted before duplicates are dropped, so "2 2" is refused as two answers.
        if (chosen.size() != 1) return range_hint(count, multiple);
        return chosen;
    }
    // unique removes only neighbours, hence the sort: "4,2,4" gives 3, 1, 3, then 1, 3, 3, then 1,
    // 3.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

}  // namespace prompt
