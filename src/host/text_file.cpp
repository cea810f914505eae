#include "host/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/base/descriptor.h"
#include "host/failure.h"

namespace host {
namespace {

Failure cannot_read(const std::string& path, const std::string& why) {
    return Failure("cannot read " + path + ": " + why);
}

Failure too_big(const std::string& path) {
    return cannot_read(path, "larger than " + std::to_string(largest_catalogue >> 20) + " MiB");
}

}  // namespace

std::string read_text_file(const std::string& path) {
    // Without O_NONBLOCK a FIFO put in a catalogue's place would hold the
    // tool at open() until something writes to it.
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) throw cannot_read(path, std::strerror(errno));
    return read_text_from(file.get(), path);
}

std::string read_text_from(int file, const std::string& path) {
    struct stat info {};
    if (fstat(file, &info) != 0) throw cannot_read(path, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw cannot_read(path, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) throw cannot_read(path, "not a regular file");
    if (info.st_size > static_cast<off_t>(largest_catalogue)) throw too_big(path);
    // The size is only a first guess (a file under /proc says 0, a file may
    // grow meanwhile): read straight into place, then on to the end, but never
    // past the limit.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (size > largest_catalogue) throw too_big(path);
            text.resize(std::min(largest_catalogue + 1, size + std::max<std::size_t>(size, 65536)));
        }
        ssize_t got = read(file, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannot_read(path, std::strerror(errno));
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size > largest_catalogue) throw too_big(path);
    text.resize(size);
    return text;
}

}  // namespace host
