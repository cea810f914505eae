#include "unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "run_archive.h"

namespace loader {
namespace {

void read_exactly(int fd, std::uint64_t offset, char* out, std::size_t size) {
    while (size > 0) {
        ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw LoaderError(describe("cannot read the package file", errno));
        if (got == 0) throw LoaderError("the package file is cut short");
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
}

void write_all(int fd, const char* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw LoaderError(describe("cannot write " + path, errno));
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

}  // namespace

ArchiveRange find_archive(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) throw LoaderError(describe("cannot read the package file", errno));
    auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < run_archive::trailer_size) throw LoaderError("the package file holds no archive");
    char trailer[run_archive::trailer_size];
    read_exactly(fd, size - sizeof trailer, trailer, sizeof trailer);
    if (std::string_view(trailer + 8, 8) != run_archive::trailer_magic) {
        throw LoaderError("the package file holds no archive");
    }
    auto begin = run_archive::decode_offset(reinterpret_cast<unsigned char*>(trailer));
    if (begin > size - sizeof trailer) throw LoaderError("the package file is damaged");
    return {begin, size - sizeof trailer};
}

namespace {

// Reads the archive front to back through one buffer.
class ArchiveReader {
  public:
    ArchiveReader(int fd, ArchiveRange range) : fd_(fd), next_(range.begin), end_(range.end) {}

    bool at_end() const { return next_ >= end_; }

    std::string read_line() {
        std::string line;
        for (;;) {
            char c = read_byte();
            if (c == '\n') return line;
            line.push_back(c);
            if (line.size() > run_archive::max_header_line) {
                throw LoaderError("the package file is damaged");
            }
        }
    }

    void copy_to(int out, std::uint64_t size, const std::string& path) {
        char buffer[65536];
        while (size > 0) {
            std::size_t chunk =
                size < sizeof buffer ? static_cast<std::size_t>(size) : sizeof buffer;
            if (chunk > end_ - next_) throw LoaderError("the package file is damaged");
            read_exactly(fd_, next_, buffer, chunk);
            write_all(out, buffer, chunk, path);
            next_ += chunk;
            size -= chunk;
        }
    }

  private:
    char read_byte() {
        if (next_ >= end_) throw LoaderError("the package file is damaged");
        char c = 0;
        read_exactly(fd_, next_++, &c, 1);
        return c;
    }

    int fd_;
    std::uint64_t next_;
    std::uint64_t end_;
};

struct Header {
    char kind = 0;
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::string path;
};

Header parse_header(const std::string& line) {
    Header header;
    unsigned mode = 0;
    unsigned long long size = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%c %o %llu %n", &header.kind, &mode, &size, &consumed) != 3 ||
        consumed == 0 || (header.kind != 'd' && header.kind != 'f')) {
        throw LoaderError("the package file is damaged");
    }
    header.mode = static_cast<mode_t>(mode & 0777u);
    header.size = size;
    header.path = line.substr(static_cast<std::size_t>(consumed));
    if (!run_archive::is_safe_path(header.path)) throw LoaderError("the package file is damaged");
    return header;
}

}  // namespace

// Every entry is made relative to the folder's descriptor and given its mode
// with fchmod, so neither a renamed folder nor the user's umask changes what
// lands where.
void unpack(int package, ArchiveRange range, const PrivateFolder& folder) {
    ArchiveReader reader(package, range);
    while (!reader.at_end()) {
        Header header = parse_header(reader.read_line());
        const char* relative = header.path.c_str();
        std::string shown = folder.path() + "/" + header.path;
        if (header.kind == 'd') {
            if (mkdirat(folder.fd(), relative, S_IRWXU) != 0) {
                throw LoaderError(describe("cannot make " + shown, errno));
            }
            FileDescriptor made(
                openat(folder.fd(), relative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (made.get() < 0 || fchmod(made.get(), header.mode | S_IRWXU) != 0) {
                throw LoaderError(describe("cannot make " + shown, errno));
            }
            continue;
        }
        FileDescriptor out(openat(folder.fd(), relative,
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  S_IRUSR | S_IWUSR));
        if (out.get() < 0) throw LoaderError(describe("cannot make " + shown, errno));
        reader.copy_to(out.get(), header.size, shown);
        if (fchmod(out.get(), header.mode | S_IRUSR | S_IWUSR) != 0) {
            throw LoaderError(describe("cannot make " + shown, errno));
        }
    }
}

bool holds_program(const PrivateFolder& folder, const char* name) {
    struct stat info {};
    return fstatat(folder.fd(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
           faccessat(folder.fd(), name, X_OK, 0) == 0;
}
}  // namespace loader
