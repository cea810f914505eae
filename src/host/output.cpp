#include "host/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    // Sized from the file up front, so the text is read straight into place
    // instead of being copied again each time a growing string doubles. The
    // size is only a guess (the file may change meanwhile, or be no regular
    // file at all): reading goes on until the end whatever it said.
    struct stat info {};
    std::size_t expected = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        expected = static_cast<std::size_t>(info.st_size);
    std::string text(expected > 0 ? expected + 1 : 65536, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) text.resize(text.size() + std::max<std::size_t>(size, 65536));
        ssize_t got = read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int error = errno;
            close(fd);
            throw fail(error);
        }
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    close(fd);
    text.resize(size);
    return text;
}

}  // namespace host
