#include "host/output.h"

#include <cstdio>
#include <iostream>

namespace host {

void say(std::string_view line) {
    std::cout << line << '\n';
    flush_output();
}

void flush_output() {
    std::cout.flush();
    std::fflush(stdout);
}

void report_error(std::string_view message) {
    flush_output();
    std::fprintf(stderr, "setup: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}

}  // namespace host
