#include "host/own_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/base/descriptor.h"
#include "host/failure.h"

namespace host {

Result<void> enter_own_folder(const std::string& path) {
    // Opened without following a link and checked through the same
    // descriptor that is entered, so nothing can be swapped in between.
    Descriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        // A link may lead someone else's way; anything else that is not a
        // folder cannot be entered at all.
        struct stat link {};
        if ((errno == ELOOP || errno == ENOTDIR) && lstat(path.c_str(), &link) == 0 &&
            S_ISLNK(link.st_mode)) {
            return Unexpected{std::string("is a symbolic link")};
        }
        if (errno == ENOTDIR) {
            throw Failure("cannot enter the folder " + path + ": it is not a folder");
        }
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (fstat(folder.get(), &info) != 0) {
        return Unexpected{std::string("cannot be checked: ") + std::strerror(errno)};
    }
    if (info.st_uid != geteuid()) return Unexpected{std::string("is owned by another user")};
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return Unexpected{std::string(refusal_others_may_change)};
    }
    if (fchdir(folder.get()) != 0) {
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(errno));
    }
    return {};
}

}  // namespace host
