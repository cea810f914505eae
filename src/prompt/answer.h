#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "prompt/question.h"

namespace prompt {

// What a typed answer meant: the chosen indices (0-based, in list order, each
// once), or the one-line hint to show before asking again.
struct AnswerHint {
    std::string text;
};
using Answer = Result<std::vector<std::size_t>, AnswerHint>;

// Single choice takes one number from 1 to count; multiple choice takes numbers
// separated by blanks and/or commas, and refuses an empty answer with
// `nothing_marked`.
Answer parse_answer(std::string_view typed, std::size_t count, bool multiple,
                    std::string_view nothing_marked = ListRules{}.nothing_marked);

}  // namespace prompt
