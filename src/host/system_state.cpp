/*
 * Answers questions about the machine from its files and /proc, with paths put under one root by
 * system_path(), so that a fixture folder can stand in for the whole system. What cannot be read
 * becomes a plain answer (false, an empty list, no holder) and not an exception. The scans of
 * /proc walk its numeric entries and name a process through command_name(). An answer is a
 * snapshot: a process may end or let go before the caller acts on it.
 */
#include "host/system_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "host/base/descriptor.h"

namespace host {
namespace {

const std::string& system_root() {
    static const std::string root = [] {
        const char* value = std::getenv("SETUP_SYSTEM_ROOT");
        std::string folder = value != nullptr ? value : "";
        // system_path() puts nothing between root and path, so the slashes at the end must go:
        // "/tmp/fix/" becomes "/tmp/fix" and gives "/tmp/fix/proc", while "/" becomes empty and
        // leaves "/proc" as it is.
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        return folder;
    }();
    return root;
}

std::string command_name(long pid) {
    std::ifstream comm(system_path("/proc/" + std::to_string(pid) + "/comm"));
    std::string name;
    // The process may have ended since its number was read; the stream then fails and the name is
    // "?".
    if (!std::getline(comm, name) || name.empty()) return "?";
    return name;
}

bool is_number(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, CloseFolder>;

}  // namespace

std::string system_path(std::string_view path) {
    return system_root() + std::string(path);
}

bool system_file_exists(std::string_view path) {
    return access(system_path(path).c_str(), F_OK) == 0;
}

std::vector<std::string> system_files(std::string_view folder, std::string_view part,
                                      std::string_view ending) {
    std::vector<std::string> files;
    auto path = system_path(folder);
    Folder entries(opendir(path.c_str()));
    if (!entries) return files;
    while (const dirent* entry = readdir(entries.get())) {
        std::string_view name = entry->d_name;
        // An empty `part` or `ending` matches every name, so either test can be left open.
        if (name.find(part) == std::string_view::npos || !name.ends_with(ending)) continue;
        auto file = path + "/" + std::string(name);
        struct stat status {};
        // stat() follows links, so a link to a regular file counts, and a dangling one is skipped.
        if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) files.push_back(file);
    }
    // readdir() promises no order; sorting makes the result the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

bool image_based_system() {
    if (system_file_exists("/run/ostree-booted")) return true;
    std::ifstream release(system_path("/etc/os-release"));
    std::string line;
    while (std::getline(release, line)) {
        if (line.starts_with("OSTREE_VERSION=")) return true;
    }
    return false;
}

bool secure_boot_on() {
    // Four bytes of attributes, then the value: 1 is on.
    std::ifstream variable(
        system_path("/sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c"),
        std::ios::binary);
    char bytes[5] = {};
    // A variable shorter than five bytes fails the read and counts as off. The bytes 06 00 00 00
    // 01 give bytes[4] == 1, which is on.
    if (!variable.read(bytes, sizeof bytes)) return false;
    return bytes[4] == 1;
}

std::optional<LockHolder> record_lock_holder(std::string_view path) {
    const std::string file_path = system_path(path);
    struct stat named {};
    if (lstat(file_path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return std::nullopt;
    // The path may be replaced between lstat() and open(), so the open file is checked again with
    // fstat(); O_NONBLOCK keeps a FIFO that slipped in from blocking here.
    Descriptor file(open(file_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {};
    if (file.get() < 0 || fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        return std::nullopt;
    }
    struct flock probe {};
    // A write lock conflicts with read and write locks alike, so asking for one finds either kind.
    // Start and length stay 0, which covers the whole file, and F_GETLK only asks: it takes no
    // lock.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    int result = fcntl(file.get(), F_GETLK, &probe);
    // F_UNLCK means that nothing stands in the way. A lock held by this very process does not
    // conflict with it and is not reported.
    if (result != 0 || probe.l_type == F_UNLCK) return std::nullopt;
    // An open-file-description lock has no single owner: pid -1.
    if (probe.l_pid <= 0) return LockHolder{"?", 0};
    return LockHolder{command_name(probe.l_pid), static_cast<long>(probe.l_pid)};
}

OpenFileHolder open_file_holder(std::string_view path) {
    struct stat wanted {};
    if (lstat(system_path(path).c_str(), &wanted) != 0) return {};
    // Where /proc hides other users' processes (hidepid), even the first
    // process is missing, and a scan would miss the holder.
    struct stat first {};
    if (stat(system_path("/proc/1").c_str(), &first) != 0) return {std::nullopt, false};
    Folder processes(opendir(system_path("/proc").c_str()));
    if (processes == nullptr) return {std::nullopt, false};
    OpenFileHolder found;
    while (dirent* entry = readdir(processes.get())) {
        if (!is_number(entry->d_name)) continue;
        long pid = std::atol(entry->d_name);
        std::string descriptors = system_path("/proc/" + std::string(entry->d_name) + "/fd");
        Folder open_files(opendir(descriptors.c_str()));
        if (open_files == nullptr) {
            // A process that ended meanwhile holds nothing.
            if (errno != ENOENT) found.every_process_seen = false;
            continue;
        }
        while (dirent* descriptor = readdir(open_files.get())) {
            if (!is_number(descriptor->d_name)) continue;
            // stat, not open: it says what the descriptor leads to without
            // touching it, a FIFO included.
            struct stat open_file {};
            if (stat((descriptors + "/" + descriptor->d_name).c_str(), &open_file) != 0) {
                if (errno != ENOENT) found.every_process_seen = false;
                continue;
            }
            // Inode numbers are unique only within one device, so both must match. Comparing them
            // also finds a file opened through another hard link.
            if (open_file.st_dev == wanted.st_dev && open_file.st_ino == wanted.st_ino) {
                found.holder = LockHolder{command_name(pid), pid};
                return found;
            }
        }
    }
    return found;
}

// Linux cuts an ordinary process's command name to 15 bytes, so `name` has to be given in that
// short form. The first match in readdir() order is returned.
std::optional<LockHolder> process_named(std::string_view name) {
    Folder processes(opendir(system_path("/proc").c_str()));
    if (processes == nullptr) return std::nullopt;
    while (dirent* entry = readdir(processes.get())) {
        if (!is_number(entry->d_name)) continue;
        long pid = std::atol(entry->d_name);
        if (command_name(pid) == name) return LockHolder{std::string(name), pid};
    }
    return std::nullopt;
}

}  // namespace host
