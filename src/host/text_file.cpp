#include "host/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/failure.h"
#include "host/huge_pages.h"

namespace host {
namespace {

Failure cannot_read(const std::string& path, int error) {
    return Failure("setup: cannot read " + path + ": " + std::strerror(error));
}

// Reads until the end of the file. `expected` is only a first guess at the
// size, so that the text is read straight into place without regrowing.
std::string read_all(int fd, const std::string& path, std::size_t expected) {
    std::string text(expected > 0 ? expected + 1 : 65536, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) text.resize(text.size() + std::max<std::size_t>(size, 65536));
        ssize_t got = read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw cannot_read(path, errno);
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    text.resize(size);
    return text;
}

// Closes the descriptor on every way out; the mapping outlives it.
struct Descriptor {
    int fd;
    ~Descriptor() { close(fd); }
};

}  // namespace

TextFile::TextFile(const std::string& path) {
    Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) throw cannot_read(path, errno);
    struct stat info {};
    if (fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        auto expected = static_cast<std::size_t>(info.st_size);
        // One byte more than the size shows whether the file grew meanwhile.
        std::size_t capacity = host::huge_page_fit(expected + 1);
        block_.reset(new char[capacity]);
        host::advise_huge_pages(block_.get(), capacity);
        std::size_t size = 0;
        while (size < capacity) {
            ssize_t got = read(file.fd, block_.get() + size, capacity - size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw cannot_read(path, errno);
            if (got == 0) break;
            size += static_cast<std::size_t>(got);
        }
        if (size < capacity) {
            size_ = size;
            return;
        }
        // It grew past the room made for it: read the rest the ordinary way.
        read_.assign(block_.get(), size);
        block_.reset();
        read_ += read_all(file.fd, path, 0);
        return;
    }
    read_ = read_all(file.fd, path, 0);
}

TextFile::~TextFile() = default;

}  // namespace host
