#include "temp_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "temp_parent.h"

namespace loader {
namespace {

// Folders are named setup.run.<pid of their loader>.<six letters or digits>,
// so that a later start can tell whose they were.
constexpr std::string_view name_prefix = "setup.run.";
constexpr std::size_t suffix_length = 6;
constexpr std::string_view suffix_letters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Deeper than anything a package unpacks; bounds the descriptors held open.
constexpr int deepest_folder = 64;

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> names_in(int folder) {
    std::vector<std::string> names;
    // A descriptor of its own, so that listing leaves `folder`'s offset alone.
    int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr) {
        close(listing);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

// Owner may write and search, whatever the tool or the umask left.
void make_writable(int folder) {
    struct stat info {};
    if (fstat(folder, &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU) {
        fchmod(folder, (info.st_mode & 07777) | S_IRWXU);
    }
}

// Empties the folder open as `folder`. Every entry is unlinked by name within
// its own folder, which never follows a link; a subfolder is opened with
// O_NOFOLLOW before it is emptied in turn.
void empty_folder(int folder, int depth) {
    if (depth > deepest_folder) return;
    make_writable(folder);
    for (const auto& name : names_in(folder)) {
        if (unlinkat(folder, name.c_str(), 0) == 0 || errno != EISDIR) continue;
        Descriptor inner(openat(folder, name.c_str(), folder_flags));
        if (inner.get() < 0) continue;
        empty_folder(inner.get(), depth + 1);
        unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Empties `folder`, then removes its name from `parent` if that name still
// leads to it: if the folder was renamed away, whatever now has its name is
// someone else's.
void remove_folder(int parent, const std::string& name, int folder) {
    empty_folder(folder, 0);
    struct stat own {};
    struct stat named {};
    if (fstat(folder, &own) == 0 &&
        fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(own, named)) {
        unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    }
}

std::string random_suffix() {
    unsigned char bytes[suffix_length];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Linux before 3.17 has no getrandom. The names need only differ, not
        // be secret: a name someone else took is skipped.
        static std::uint64_t calls = 0;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) ^
                              (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                              (++calls * 0x9E3779B97F4A7C15u);
        for (auto& byte : bytes) {
            byte = static_cast<unsigned char>(mixed);
            mixed = (mixed >> 8) | (mixed << 56);
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix.push_back(suffix_letters[byte % suffix_letters.size()]);
    return suffix;
}

// The loader a folder name records, or 0 for a name not of this pattern.
pid_t loader_of(std::string_view name) {
    if (name.substr(0, name_prefix.size()) != name_prefix) return 0;
    name.remove_prefix(name_prefix.size());
    auto dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9) return 0;
    if (name.size() - dot - 1 != suffix_length) return 0;
    for (char c : name.substr(dot + 1)) {
        if (suffix_letters.find(c) == std::string_view::npos) return 0;
    }
    long pid = 0;
    for (char c : name.substr(0, dot)) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

// A package killed outright (SIGKILL, a crash, the power) cannot clean up, so
// the next start of this user's does: a folder of this user's, named after a
// loader that no longer runs, and not locked. The lock goes with the last
// descriptor of its loader however that ended, and covers a loader the pid
// cannot show, such as one in another process namespace sharing the folder.
// A pid that was handed to a new process only means the folder waits for a
// later start.
void clear_abandoned(int parent) {
    for (const auto& name : names_in(parent)) {
        pid_t loader = loader_of(name);
        if (loader <= 0 || loader == getpid()) continue;
        if (kill(loader, 0) == 0 || errno != ESRCH) continue;
        Descriptor folder(openat(parent, name.c_str(), folder_flags));
        struct stat info {};
        if (folder.get() < 0 || fstat(folder.get(), &info) != 0 || info.st_uid != geteuid()) {
            continue;
        }
        if (flock(folder.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
        remove_folder(parent, name, folder.get());
    }
}

}  // namespace

PrivateFolder::PrivateFolder(std::size_t longest_entry) {
    std::string prefix = std::string(name_prefix) + std::to_string(getpid()) + ".";
    use_temporary_parent(
        1 + prefix.size() + suffix_length + (longest_entry > 0 ? 1 + longest_entry : 0),
        [&](TemporaryParent& parent) { return make_in(parent, prefix); });

    // What was opened is checked, not what the name leads to now: this user's
    // own folder, made private whatever the umask left of its mode.
    struct stat info {};
    if (fstat(folder_.get(), &info) != 0 || info.st_uid != geteuid()) {
        folder_ = Descriptor();
        throw LoaderError(path_ + " is not this user's own folder");
    }
    // A file system without locks leaves the pid in the name as the only sign
    // of life; a lock someone else holds means they are removing the folder.
    bool claimed = flock(folder_.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    if (!claimed || fchmod(folder_.get(), S_IRWXU) != 0 || fstat(folder_.get(), &info) != 0) {
        int error = errno;
        remove();
        throw LoaderError(describe("cannot make " + path_ + " private", error));
    }
    if ((info.st_mode & 07777) != S_IRWXU) {
        remove();
        throw LoaderError("cannot make " + path_ + " private");
    }
}

bool PrivateFolder::make_in(TemporaryParent& parent, const std::string& prefix) {
    clear_abandoned(parent.fd.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + random_suffix();
        if (mkdirat(parent.fd.get(), name.c_str(), S_IRWXU) != 0) {
            if (errno == EEXIST) continue;
            // Write permission does not promise a folder can be made: /proc
            // lets root write but takes no new folder. Passed over as a
            // read-only folder is.
            return false;
        }
        Descriptor folder(openat(parent.fd.get(), name.c_str(), folder_flags));
        if (folder.get() < 0) {
            int error = errno;
            unlinkat(parent.fd.get(), name.c_str(), AT_REMOVEDIR);
            throw LoaderError(describe("cannot open " + parent.path + "/" + name, error));
        }
        parent_ = std::move(parent.fd);
        folder_ = std::move(folder);
        name_ = name;
        path_ = parent.path + "/" + name;
        return true;
    }
    throw LoaderError("cannot make a folder in " + parent.path);
}

PrivateFolder::~PrivateFolder() {
    remove();
}

void PrivateFolder::remove() {
    if (folder_.get() >= 0) remove_folder(parent_.get(), name_, folder_.get());
}

}  // namespace loader
