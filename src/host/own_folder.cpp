#include "host/own_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/base/descriptor.h"
#include "host/failure.h"

namespace host {

std::string enter_own_folder(const std::string& path) {
    // Opened without following a link and checked through the same
    // descriptor that is entered, so nothing can be swapped in between.
    Descriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            struct stat link {};
            bool is_link = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
            return is_link ? "is a symbolic link" : "is not a folder";
        }
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (fstat(folder.get(), &info) != 0) {
        return std::string("cannot be checked: ") + std::strerror(errno);
    }
    if (info.st_uid != geteuid()) return "is owned by another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "may be changed by other users";
    if (fchdir(folder.get()) != 0) {
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(errno));
    }
    return "";
}

}  // namespace host
