#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "prompt/list_state.h"

namespace prompt {

// The line-mode prompt: "? message", a numbered line per entry, then one
// answer line read from standard input, asked again after a bad answer.
std::vector<std::size_t> select_by_lines(std::string_view message,
                                         const std::vector<std::string_view>& entries,
                                         bool multiple, const ListRules& rules);

}  // namespace prompt
