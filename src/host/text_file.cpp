#include "host/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/failure.h"

namespace host {
namespace {

Failure cannot_read(const std::string& path, const std::string& why) {
    return Failure("cannot read " + path + ": " + why);
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

std::string read_text_file(const std::string& path) {
    // Without O_NONBLOCK a FIFO put in a catalogue's place would hold the
    // tool at open() until something writes to it.
    Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) throw cannot_read(path, std::strerror(errno));
    struct stat info {};
    if (fstat(file.fd, &info) != 0) throw cannot_read(path, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw cannot_read(path, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) throw cannot_read(path, "not a regular file");
    if (info.st_size > static_cast<off_t>(largest_catalogue)) {
        throw cannot_read(path, "larger than " + std::to_string(largest_catalogue >> 20) + " MiB");
    }
    // The size is only a first guess (a file under /proc says 0, a file may
    // grow meanwhile): read to the end, but never past the limit.
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = read(file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannot_read(path, std::strerror(errno));
        if (got == 0) break;
        if (text.size() + static_cast<std::size_t>(got) > largest_catalogue) {
            throw cannot_read(path,
                              "larger than " + std::to_string(largest_catalogue >> 20) + " MiB");
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace host
