/*
 * Judges a path by the owner and mode of each step from the root down to its end. unsafe_way_to
 * lists the steps, looks at each without following links and stops at the first that
 * unsafe_because objects to; an empty string means no objection.
 */
#include "host/base/safe_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

std::string unsafe_because(const struct stat& info) {
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        return "is owned by another user (uid " + std::to_string(info.st_uid) + ")";
    }
    // Has to come before the write checks: a root-owned /tmp of mode 1777 would otherwise fail as
    // writable by others.
    if (info.st_uid == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0) return "";
    if ((info.st_mode & S_IWOTH) != 0) return "is writable by other users";
    if ((info.st_mode & S_IWGRP) != 0) {
        return "is writable by its group (gid " + std::to_string(info.st_gid) + ")";
    }
    return "";
}

std::string unsafe_way_to(const std::string& path, struct stat& last) {
    std::vector<std::string> way{"/"};
    // The search starts past the leading slash, as "/" is already listed: "/usr/bin/x" gives "/",
    // "/usr", "/usr/bin", "/usr/bin/x".
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        if (slash == std::string::npos) {
            if (path.size() > 1) way.push_back(path);
            break;
        }
        way.push_back(path.substr(0, slash));
    }
    for (std::size_t i = 0; i < way.size(); ++i) {
        const std::string& entry = way[i];
        if (lstat(entry.c_str(), &last) != 0) return entry + ": " + std::strerror(errno);
        // A link in the middle of the way fails here too, since lstat describes the link itself.
        if (i + 1 < way.size() && !S_ISDIR(last.st_mode)) return entry + " is not a folder";
        if (auto why = unsafe_because(last); !why.empty()) return entry + " " + why;
    }
    return "";
}

}  // namespace host
