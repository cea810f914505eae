#pragma once

// Whether anyone but root and this user could change what a path leads to.
// The rule is OpenSSH's for safe paths: every folder from / down, and the
// file itself, owned by root or by this user and writable by no one else;
// but for a sticky folder of root's, like /tmp, where no one may rename what
// another user owns.

#include <sys/stat.h>

#include <string>

namespace host {

// Why someone other than root and this user could change the folder or file
// that `info` describes, by its owner and mode: "is owned by another user
// (uid 1000)", "is writable by other users", "is writable by its group (gid
// 100)"; or nothing when the rule lets it be.
std::string unsafe_because(const struct stat& info);

// Why someone other than root and this user could change the way from / down
// to `path` (absolute, links already resolved): the first folder or file that
// fails the rule, named, and why; or nothing when the way is safe. Checked
// from the top: once a folder passes, no one else can rename what is in it,
// so each next entry checked is the one that stays. `last` gets what `path`
// itself is (lstat), for the caller to compare with what it opened.
std::string unsafe_way_to(const std::string& path, struct stat& last);

}  // namespace host
