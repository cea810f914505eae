#include "temp_parent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace loader {
namespace {

// Anyone who may rename entries in a folder on the way to the unpacked one
// could swap it for a folder of their own while the tool reads its data/ by
// path. The rule is OpenSSH's for safe paths: owned by root or by this user,
// and writable by no one else; but for a sticky folder of root's, like /tmp,
// where no one may rename what another user owns.
std::string unsafe_because(const struct stat& info) {
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return "is owned by another user (uid " + std::to_string(info.st_uid) + ")";
    }
    if (info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0) return "";
    if ((info.st_mode & S_IWOTH) != 0) return "is writable by other users";
    if ((info.st_mode & S_IWGRP) != 0) {
        return "is writable by its group (gid " + std::to_string(info.st_gid) + ")";
    }
    return "";
}

// Why the way from / down to `path` (links resolved, open as `parent`) is not
// safe, or nothing. Checked from the top: once a folder passes, no one else
// can rename what is in it, so each next folder checked is the one used.
std::string unsafe_way_to(const std::string& path, int parent) {
    std::vector<std::string> folders{"/"};
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        if (slash == std::string::npos) {
            if (path.size() > 1) folders.push_back(path);
            break;
        }
        folders.push_back(path.substr(0, slash));
    }
    struct stat info {};
    for (const auto& folder : folders) {
        if (lstat(folder.c_str(), &info) != 0) return describe(folder, errno);
        if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
        if (auto why = unsafe_because(info); !why.empty()) return folder + " " + why;
    }
    struct stat opened {};
    if (fstat(parent, &opened) != 0 || opened.st_dev != info.st_dev ||
        opened.st_ino != info.st_ino) {
        return path + " changed while it was checked";
    }
    return "";
}

bool allows_running_programs(int folder) {
    struct statvfs info {};
    return fstatvfs(folder, &info) == 0 && (info.f_flag & ST_NOEXEC) == 0 &&
           faccessat(folder, ".", W_OK | X_OK, 0) == 0;
}

void refuse(const std::string& candidate, const std::string& why) {
    std::fprintf(stderr, "setup.run: not unpacking in %s: %s\n", candidate.c_str(), why.c_str());
}

}  // namespace

// A folder that is missing, read-only or mounted noexec is passed over
// without a word, as /tmp often is for /var/tmp.
TemporaryParent choose_temporary_parent(std::size_t room) {
    std::vector<std::string> candidates;
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') {
        candidates.emplace_back(tmpdir);
    }
    candidates.emplace_back("/tmp");
    candidates.emplace_back("/var/tmp");
    const std::string too_long =
        "the paths unpacked there would be longer than the system allows (" +
        std::to_string(PATH_MAX) + " bytes)";
    for (const auto& candidate : candidates) {
        char resolved[PATH_MAX];
        if (realpath(candidate.c_str(), resolved) == nullptr) {
            if (errno == ENAMETOOLONG) refuse(candidate, too_long);
            continue;
        }
        std::string path = resolved;
        Descriptor parent(open(resolved, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (parent.get() < 0 || !allows_running_programs(parent.get())) continue;
        // PATH_MAX counts the final NUL.
        if (path.size() + room >= PATH_MAX) {
            refuse(candidate, too_long);
            continue;
        }
        if (auto why = unsafe_way_to(path, parent.get()); !why.empty()) {
            refuse(candidate, why);
            continue;
        }
        return {std::move(parent), path};
    }
    throw LoaderError(
        "no temporary folder that is safe and allows running programs; set TMPDIR to a folder of "
        "your own");
}

}  // namespace loader
