#include "host/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/base/signals.h"
#include "host/base/write_all.h"
#include "host/failure.h"

namespace host {
namespace {

Failure cannot_write(const std::string& path, int error) {
    return Failure("cannot write " + path + ": " + std::strerror(error));
}

// The folder that holds `path`.
std::string parent_folder(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The temporary beside `path`, made afresh: its name and descriptor.
std::pair<std::string, int> make_temporary(const std::string& path) {
    auto slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0;; ++attempt) {
        std::string temporary =
            folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(attempt);
        int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) return {temporary, fd};
        if (errno != EEXIST || attempt == 100) throw cannot_write(path, errno);
    }
}

// Renames without replacing what is there; where the file system cannot say
// so in one step, a hard link does the same.
int rename_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (link(from.c_str(), to.c_str()) != 0) return -1;
    unlink(from.c_str());
    return 0;
}

}  // namespace

void make_folders(const std::string& path, mode_t mode) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        std::string folder = path.substr(0, at);
        if (mkdir(folder.c_str(), mode) == 0 || errno == EEXIST) continue;
        throw Failure("cannot make the folder " + folder + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw Failure("cannot make the folder " + path + ": " + std::strerror(ENOTDIR));
    }
}

void write_new_files(const std::vector<NewFile>& files, const std::function<void()>& report) {
    // None of the signals that end a run from the terminal or a hang-up may
    // strike between making the temporaries and removing or renaming them.
    HeldSignals held({SIGINT, SIGQUIT, SIGTERM, SIGHUP});
    std::vector<std::string> temporaries;  // by file, until renamed
    std::size_t renamed = 0;
    auto undo = [&] {
        for (std::size_t i = 0; i < temporaries.size(); ++i)
            unlink((i < renamed ? files[i].path : temporaries[i]).c_str());
    };
    try {
        for (const auto& file : files) {
            auto [temporary, fd] = make_temporary(file.path);
            temporaries.push_back(temporary);
            int error = write_all(fd, file.text.data(), file.text.size());
            if (error == 0 && fsync(fd) != 0) error = errno;
            if (close(fd) != 0 && error == 0) error = errno;
            if (error != 0) throw cannot_write(file.path, error);
        }
        for (; renamed < files.size(); ++renamed) {
            const auto& path = files[renamed].path;
            if (rename_without_replacing(temporaries[renamed], path) == 0) continue;
            if (errno == EEXIST) throw Failure(path + " already exists");
            throw cannot_write(path, errno);
        }
        // The new names themselves reach the disk with their folders.
        for (const auto& file : files) {
            int folder = open(parent_folder(file.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                fsync(folder);
                close(folder);
            }
        }
        report();
    } catch (...) {
        undo();
        throw;
    }
}

}  // namespace host
