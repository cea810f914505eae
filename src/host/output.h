#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// One message of the tool's own: a line on standard output, written out at
// once so that it lands before the output of the next command or prompt.
void say(std::string_view line);

// Pushes out whatever the tool has written so far, before a child or a prompt
// takes the terminal.
void flush_output();

// One line from standard input, without its line break; nothing at end of
// input. Reads a byte at a time so that nothing meant for a later command is
// swallowed.
std::optional<std::string> read_input_line();

}  // namespace host
