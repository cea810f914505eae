/*
 * Walks a tree with nftw and clears the write bits of group and others, stopping at the first
 * entry it cannot change. The callback leaves the path and errno in file-level variables, from
 * which remove_others_write builds its Failure, so two walks must not overlap.
 */
#include "host/folder_modes.h"

#include <ftw.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/failure.h"

namespace host {
namespace {

constexpr mode_t others_write = S_IWGRP | S_IWOTH;

// What nftw's callback could not change, and why: no exception crosses the
// C library.
std::string failed_path;
int failed_errno = 0;

int make_private(const char* path, const struct stat* info, int kind, struct FTW*) {
    if (kind == FTW_SL || kind == FTW_SLN) return 0;
    bool unreadable = kind == FTW_NS || kind == FTW_DNR;
    if (!unreadable && (info->st_mode & others_write) == 0) return 0;
    // The mask 07777 keeps the set-ID and sticky bits: 02775 becomes 02755.
    if (unreadable || chmod(path, info->st_mode & 07777 & ~others_write) != 0) {
        failed_path = path;
        failed_errno = errno;
        return 1;
    }
    return 0;
}

}  // namespace

void remove_others_write(const std::string& path) {
    // Preset for an nftw that fails before the callback has named a path.
    failed_path = path;
    failed_errno = 0;
    int result = nftw(path.c_str(), make_private, 16, FTW_PHYS);
    if (result == 0) return;
    if (result < 0) failed_errno = errno;
    throw Failure("cannot take the write permission of others from " + failed_path + ": " +
                  std::strerror(failed_errno));
}

}  // namespace host
