#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "prompt/question.h"

namespace prompt {

// The line-mode prompt: "? message", a numbered line per entry, then one
// answer line read from standard input, asked again after a bad answer.
std::vector<std::size_t> select_by_lines(const Question& question);

}  // namespace prompt
