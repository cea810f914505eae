#pragma once

#include <string_view>

namespace host {

// One message of the tool's own: a line on standard output, written out at
// once so that it lands before the output of the next command or prompt.
void say(std::string_view line);

// Text as it stands (a file's whole text, its own line ends included) on
// standard output, written out at once.
void write_out(std::string_view text);

// Pushes out whatever the tool has written so far, before a child or a prompt
// takes the terminal. A write that failed (a full disk, a closed file) is a
// Failure: the person would not see what the tool says.
void flush_output();

// One error of the tool itself: "setup: " and the message, as one line on
// standard error, after whatever standard output still holds.
void report_error(std::string_view message);

}  // namespace host
