#pragma once

#include <cstddef>

namespace host {

// The one place that asks what the terminal is: whether there is one, what it
// may be sent, and its size.

// The list prompt draws on the terminal only when it reads keys from one and
// draws on one, and the terminal is not a dumb one; otherwise it asks by lines.
bool prompt_can_use_terminal();

// Colour only on a terminal, and never when NO_COLOR is set to anything.
bool colour_allowed();

struct TerminalSize {
    std::size_t columns = 80;
    std::size_t rows = 24;
};

// The size of the terminal on standard output, or 80x24 when it cannot be told.
TerminalSize terminal_size();

}  // namespace host
