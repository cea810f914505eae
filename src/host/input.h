#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace host {

// The longest answer line taken: far more than any list needs, and a bound on
// what an endless line can make the tool hold.
inline constexpr std::size_t longest_answer_line = 65536;

// One line from standard input, without its line break (LF, or CR LF);
// nothing at end of input. Reads a byte at a time so that nothing meant for a
// later command is swallowed. A line longer than longest_answer_line is a
// Failure.
std::optional<std::string> read_input_line();

// Called by the runner of commands: a command had the terminal, so whatever
// it left unread was typed for it, not for the tool's next question.
void note_command_ran();

// Called before a question is shown. When standard input is a terminal and a
// command ran since the last question (or the tool has just started, after
// whatever the shell ran), drops what is waiting in the terminal's input, so
// that an Enter pressed while a command ran chooses nothing. Keys typed while
// one list is shown, for the next, are kept; a pipe is never touched: its
// input is the script.
void discard_input_left_by_commands();

}  // namespace host
