#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "prompt/question.h"

namespace prompt {

// Shows the question and returns the positions of what the person chose: one
// in single choice, the marked ones (in list order, at least one) in multiple
// choice. On a terminal it draws an interactive list; otherwise (a pipe, a
// file, TERM=dumb) it asks by numbered lines. Ctrl-C ends the run with status
// 130 and end of input with status 1, both as a Failure.
std::vector<std::size_t> ask(const Question& question);

// The single-choice form, for callers that want the one position.
std::size_t prompt_one(std::string_view message, std::vector<std::string_view> entries);

}  // namespace prompt
