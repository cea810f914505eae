#pragma once

#include <optional>
#include <string>

namespace host {

// One line from standard input, without its line break; nothing at end of
// input. Reads a byte at a time so that nothing meant for a later command is
// swallowed.
std::optional<std::string> read_input_line();

}  // namespace host
