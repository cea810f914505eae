// The front of setup.run. It unpacks the tool and its data/ into a private
// temporary folder, runs the tool from there in the user's own working folder
// with the user's arguments, and removes the folder once the tool has ended,
// whatever ended it. The tool finds data/ beside its own file, so it needs no
// hint about where it was unpacked.
//
// The loader is linked statically in release builds and uses nothing on the
// target machine, not even /bin/sh, tar or /proc.
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_archive.h"

extern char** environ;

namespace {

struct LoaderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string describe(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

bool is_executable_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The package file itself. Without /proc (a bare chroot) it is found the way
// the shell that started it found it.
std::string own_file(const char* argv0) {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) return std::string(buffer, static_cast<std::size_t>(length));

    std::string name = argv0 != nullptr ? argv0 : "";
    if (name.empty()) throw LoaderError("cannot find the package file: no program name");
    if (name.find('/') != std::string::npos) return name;
    const char* env = std::getenv("PATH");
    std::string dirs = env != nullptr ? env : "/bin:/usr/bin";
    std::size_t start = 0;
    for (;;) {
        auto colon = dirs.find(':', start);
        std::string dir = dirs.substr(start, colon - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (is_executable_file(candidate)) return candidate;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    throw LoaderError("cannot find the package file " + name + " through PATH");
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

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

struct ArchiveRange {
    std::uint64_t begin;
    std::uint64_t end;
};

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

void unpack(int package, ArchiveRange range, const std::string& folder) {
    ArchiveReader reader(package, range);
    while (!reader.at_end()) {
        Header header = parse_header(reader.read_line());
        std::string target = folder + "/" + header.path;
        if (header.kind == 'd') {
            if (mkdir(target.c_str(), header.mode | S_IRWXU) != 0) {
                throw LoaderError(describe("cannot make " + target, errno));
            }
            continue;
        }
        FileDescriptor out(open(target.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                header.mode | S_IRUSR | S_IWUSR));
        if (out.get() < 0) throw LoaderError(describe("cannot make " + target, errno));
        reader.copy_to(out.get(), header.size, target);
    }
}

// $TMPDIR, else /tmp; a folder mounted noexec cannot hold the program, so
// /var/tmp stands in for it.
std::string temporary_parent() {
    std::vector<std::string> candidates;
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        candidates.emplace_back(tmpdir);
    }
    candidates.emplace_back("/tmp");
    candidates.emplace_back("/var/tmp");
    for (const auto& candidate : candidates) {
        struct statvfs info {};
        if (statvfs(candidate.c_str(), &info) == 0 && (info.f_flag & ST_NOEXEC) == 0 &&
            access(candidate.c_str(), W_OK | X_OK) == 0) {
            return candidate;
        }
    }
    throw LoaderError("no temporary folder that allows running programs; set TMPDIR to one");
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

// The private folder the package unpacks into, removed with everything in it.
class PrivateFolder {
  public:
    PrivateFolder() {
        std::string pattern = temporary_parent() + "/setup.run.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw LoaderError(describe("cannot make a temporary folder in " + pattern, errno));
        }
        path_ = pattern;
    }
    ~PrivateFolder() { nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

volatile sig_atomic_t running_tool = 0;

// A termination meant for setup.run is meant for the tool: passing it on lets
// the tool end as it would have alone, and the loader still cleans up after it.
void pass_on(int signal_number) {
    if (running_tool > 0) kill(static_cast<pid_t>(running_tool), signal_number);
}

constexpr int watched_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

bool ignored_from_the_start(int signal_number) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

// A signal that arrived while unpacking and was held back.
int held_back_signal() {
    sigset_t pending;
    sigpending(&pending);
    for (int signal_number : watched_signals) {
        if (sigismember(&pending, signal_number) && !ignored_from_the_start(signal_number)) {
            return signal_number;
        }
    }
    return 0;
}

// Runs the tool in the foreground the way a shell would, and waits for it
// like system() does: Ctrl-C and Ctrl-\ reach the whole foreground group, so
// the loader ignores them and lets the tool decide.
int run_tool(const std::string& tool, int argc, char** argv, const sigset_t& original_mask) {
    std::vector<char*> words{const_cast<char*>(tool.c_str())};
    for (int i = 1; i < argc; ++i)
        words.push_back(argv[i]);
    words.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &original_mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    int error = posix_spawn(&child, tool.c_str(), nullptr, &attributes, words.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "setup.run: %s\n", describe("cannot run " + tool, error).c_str());
        return 127;
    }

    running_tool = child;
    for (int signal_number : watched_signals) {
        if (ignored_from_the_start(signal_number)) continue;
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        bool terminal_key = signal_number == SIGINT || signal_number == SIGQUIT;
        action.sa_handler = terminal_key ? SIG_IGN : pass_on;
        sigaction(signal_number, &action, nullptr);
    }
    sigprocmask(SIG_SETMASK, &original_mask, nullptr);

    // Waited for without reaping first, so that no signal is passed on to a
    // process id the system has already handed to someone else.
    siginfo_t ended{};
    while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) return 1;
    }
    running_tool = 0;
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return WEXITSTATUS(wait_status);
}

}  // namespace

int main(int argc, char** argv) {
    // Held back until the tool runs, so that an interrupt while unpacking still
    // leads to the clean-up below.
    sigset_t watched, original_mask;
    sigemptyset(&watched);
    for (int signal_number : watched_signals)
        sigaddset(&watched, signal_number);
    sigprocmask(SIG_BLOCK, &watched, &original_mask);

    try {
        FileDescriptor package(
            open(own_file(argc > 0 ? argv[0] : nullptr).c_str(), O_RDONLY | O_CLOEXEC));
        if (package.get() < 0) throw LoaderError(describe("cannot open the package file", errno));
        ArchiveRange range = find_archive(package.get());
        PrivateFolder folder;
        unpack(package.get(), range, folder.path());
        std::string tool = folder.path() + "/setup";
        if (!is_executable_file(tool)) throw LoaderError("the package file holds no program");
        if (int signal_number = held_back_signal()) return 128 + signal_number;
        return run_tool(tool, argc, argv, original_mask);
    } catch (const LoaderError& error) {
        std::fprintf(stderr, "setup.run: %s\n", error.what());
        return 1;
    }
}
