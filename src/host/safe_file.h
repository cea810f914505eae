#pragma once

#include <sys/types.h>

#include <string>

#include "host/base/descriptor.h"
#include "host/result.h"

// Files opened only where no one but root and this user could change them:
// the lists `apply` reads, as root too, and the log. The safe-path rule
// (host/base/safe_path.h) is checked on every folder from / down, then on the
// file as it was opened, so that a link, or a file swapped in between a check
// and the open, is never used.
namespace host {

struct SafeFile {
    Descriptor file;       // open, where all went well
    std::string why_not;   // else why not
    bool refused = false;  // the rule refused it, rather than the system
};

// Opens `path` with `flags` (and `mode` where they create it), adding
// O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC: a link in the file's place is refused,
// and a FIFO cannot hold the tool at open(). The folders' links are resolved
// first and the way to what they lead to is checked. What was opened must be
// a regular file that passes the rule. A refusal names what is at fault:
// "/home/ann/lists is owned by another user (uid 1000)", "/root/lists/aur.txt
// is a link", "... is not a regular file".
SafeFile open_safe_file(const std::string& path, int flags, mode_t mode = 0);

// The whole text of the file at `path`, as read_text_file reads it, where
// open_safe_file lets it be opened for reading; else why the rule refused it.
// A file the system does not let be read is a Failure that names it.
Result<std::string> read_safe_text_file(const std::string& path);

}  // namespace host
