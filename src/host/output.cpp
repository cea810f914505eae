/*
 * Writes the tool's messages and pushes them out through the buffers of both std::cout and stdio.
 * say and write_out end in flush_output, which throws when writing failed; report_error flushes
 * without that check.
 */
#include "host/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "host/failure.h"

namespace host {

void say(std::string_view line) {
    std::cout << line << '\n';
    flush_output();
}

void write_out(std::string_view text) {
    std::cout << text;
    flush_output();
}

void flush_output() {
    // Cleared so that an older error is not reported; EIO stands in where none is set.
    errno = 0;
    std::cout.flush();
    int flushed = std::fflush(stdout);
    if (flushed != 0 || std::ferror(stdout) || !std::cout) {
        int error = errno != 0 ? errno : EIO;
        // Said once: what is still held would only fail again.
        std::clearerr(stdout);
        std::cout.clear();
        throw Failure(std::string("cannot write to standard output: ") + std::strerror(error));
    }
}

void report_error(std::string_view message) {
    std::cout.flush();
    std::fflush(stdout);
    // The precision bounds the print, since a string_view need not end in a null byte.
    std::fprintf(stderr, "setup: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

}  // namespace host
