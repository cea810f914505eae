#pragma once

namespace host {

// The one place that decides what the terminal may be sent.

// The list prompt draws on the terminal only when it reads keys from one and
// draws on one, and the terminal is not a dumb one; otherwise it asks by lines.
bool prompt_can_use_terminal();

// Colour only on a terminal, and never when NO_COLOR is set to anything.
bool colour_allowed();

}  // namespace host
