#include "host/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "host/failure.h"

namespace host {

void say(std::string_view line) {
    std::cout << line << '\n';
    flush_output();
}

void flush_output() {
    std::cout.flush();
    std::fflush(stdout);
}

std::optional<std::string> read_input_line() {
    std::string line;
    char byte = 0;
    for (;;) {
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (line.empty()) return std::nullopt;
            return line;
        }
        if (byte == '\n') return line;
        line.push_back(byte);
    }
}

std::string read_text_file(const std::string& path) {
    auto fail = [&path](int error) {
        return Failure("setup: cannot read " + path + ": " + std::strerror(error));
    };
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fail(errno);
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            close(fd);
            throw fail(error);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

}  // namespace host
