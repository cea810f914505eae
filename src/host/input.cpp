#include "host/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/failure.h"

namespace host {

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
        if (byte == '\n') return line;
        if (line.size() == longest_answer_line) {
            throw Failure("an answer line is longer than " + std::to_string(longest_answer_line) +
                          " bytes");
        }
        line.push_back(byte);
    }
}

}  // namespace host
