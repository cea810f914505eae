#pragma once

#include <string>
#include <string_view>

#include "host/result.h"

// The log of what ran: lines appended to a file of the person's own.
namespace host {

// Appends `line` and a line break to the file at `path` in one write, with
// O_APPEND, so that two runs side by side never cut into each other's lines.
// Missing folders above it are made 0700 and the file 0600, so that only the
// person reads what they ran. Only a regular file of this user's is written,
// in folders that pass the safe-path rule (host/safe_file.h): not a link,
// not a FIFO that would hold the run. Nothing once written, else why not:
// "Permission denied", "cannot make the folder /home/ann/.local: Permission
// denied", "/home/ann is owned by another user (uid 1000)".
Result<void> append_line(const std::string& path, std::string_view line);

}  // namespace host
