#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "prompt/question.h"

namespace prompt {

// The interactive list drawn on the terminal. Returns the indices of the chosen
// entries in list order (exactly one in single choice, at least one in multiple
// choice). Throws Failure with status 130 on Ctrl-C and status 1 at end of
// input; the terminal is given back on every way out.
std::vector<std::size_t> select_in_terminal(const Question& question);

}  // namespace prompt
