/*
 * Asks a question over plain input and output: select_by_lines prints the numbered list once, then
 * reads lines until parse_answer accepts one. Parsing neither reads nor prints, and hands back a
 * bad answer as a hint instead of throwing; end of input raises a Failure. People type numbers
 * from 1, while the indices passed on start at 0.
 */
#include "menu/prompt_lines.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>

#include "host/failure.h"
#include "host/output.h"

namespace menu {
namespace {

constexpr std::string_view nothing_marked_hint =
    R"(mark at least one entry, or "Back to Main Menu")";

// A comma separates only in multiple choice; in single choice "1,2" stays one word, which
// entry_number refuses. Carriage return counts as a blank, so lines ending in CR LF parse too.
bool is_separator(char c, bool multiple) {
    return c == ' ' || c == '\t' || c == '\r' || (multiple && c == ',');
}

// The 0-based index a number word names, or nothing when it names no entry.
std::optional<std::size_t> entry_number(std::string_view word, std::size_t count) {
    std::size_t number = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    // The whole word must be a number: "3x" stops at the x and is refused, and a value too large
    // for size_t sets the error.
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    if (number < 1 || number > count) return std::nullopt;
    return number - 1;
}

AnswerHint range_hint(std::size_t count, bool multiple) {
    std::string range = "from 1 to " + std::to_string(count);
    if (multiple) return {"answer with numbers " + range + ", separated by blanks or commas"};
    return {"answer with one number " + range};
}

}  // namespace

Answer parse_answer(std::string_view typed, std::size_t count, bool multiple) {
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
        if (multiple) return AnswerHint{std::string(nothing_marked_hint)};
        return range_hint(count, multiple);
    }
    if (!multiple) {
        if (chosen.size() != 1) return range_hint(count, multiple);
        return chosen;
    }
    // Sorting puts duplicates side by side, as unique needs: "3 1 3" gives 2, 0, 2, then 0, 2, 2,
    // and finally 0, 2.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

std::vector<std::size_t> select_by_lines(std::string_view message,
                                         const std::vector<std::string_view>& entries,
                                         bool multiple) {
    // Written in pieces of a bounded size: a long list costs no second copy
    // of itself in memory.
    constexpr std::size_t piece = 65536;
    std::string listing;
    listing.reserve(piece + 64);
    listing += "? ";
    listing += message;
    listing += '\n';
    char number[24];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        listing += "  ";
        auto end = std::to_chars(number, number + sizeof number, i + 1).ptr;
        listing.append(number, end);
        listing += ") ";
        listing += entries[i];
        listing += '\n';
        // Tested after a whole entry, so a piece can pass the bound by up to one entry's line.
        if (listing.size() >= piece) {
            std::cout << listing;
            listing.clear();
        }
    }
    std::cout << listing;
    // Flushed here so that the list is out before the program waits for an answer.
    host::flush_output();

    for (;;) {
        auto typed = host::read_input_line();
        if (!typed) throw Failure("setup: end of input while waiting for an answer");
        auto answer = parse_answer(*typed, entries.size(), multiple);
        if (auto* chosen = std::get_if<std::vector<std::size_t>>(&answer)) return *chosen;
        host::say(std::get<AnswerHint>(answer).text);
    }
}

}  // namespace menu
