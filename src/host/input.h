#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace host {

// The longest answer line taken: far more than any list needs, and a bound on
// what an endless line can make the tool hold.
inline constexpr std::size_t longest_answer_line = 65536;

// One line from standard input, without its line break; nothing at end of
// input. Reads a byte at a time so that nothing meant for a later command is
// swallowed. A line longer than longest_answer_line is a Failure.
std::optional<std::string> read_input_line();

}  // namespace host
