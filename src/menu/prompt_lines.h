#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace menu {

// What a typed answer meant: the chosen indices (0-based, in list order, each
// once), or the one-line hint to show before asking again.
struct AnswerHint {
    std::string text;
};
using Answer = std::variant<std::vector<std::size_t>, AnswerHint>;

// Single choice takes one number from 1 to count; multiple choice takes numbers
// separated by blanks and/or commas.
Answer parse_answer(std::string_view typed, std::size_t count, bool multiple);

// The line-mode prompt: "? message", a numbered line per entry, then one
// answer line read from standard input, asked again after a bad answer.
std::vector<std::size_t> select_by_lines(std::string_view message,
                                         const std::vector<std::string_view>& entries,
                                         bool multiple);

}  // namespace menu
