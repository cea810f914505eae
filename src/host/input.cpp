#include "host/input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/failure.h"

namespace host {
namespace {

// True at start-up: what is in the terminal's input before the first question
// was typed before the tool was there to show one.
bool command_ran = true;

}  // namespace

std::optional<std::string> read_input_line() {
    std::string line;
    char byte = 0;
    for (;;) {
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A parent may hand down standard input non-blocking: nothing
            // typed yet is not the end of input.
            struct pollfd input {
                STDIN_FILENO, POLLIN, 0
            };
            poll(&input, 1, -1);
            continue;
        }
        if (got <= 0) {
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (byte == '\n') {
            // CR LF too: a terminal left without its CR-to-LF translation
            // (in raw mode, say) sends both for Enter.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (line.size() == longest_answer_line) {
            throw Failure("an answer line is longer than " + std::to_string(longest_answer_line) +
                          " bytes");
        }
        line.push_back(byte);
    }
}

void note_command_ran() {
    command_ran = true;
}

void discard_input_left_by_commands() {
    if (!command_ran) return;
    command_ran = false;
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace host
