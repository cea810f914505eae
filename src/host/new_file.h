#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// Files the tool writes for the person (the export), never over one that is
// there already.
namespace host {

// Makes the folder `path` and any missing folders above it, each with `mode`
// (less the umask); a Failure names the one that could not be made.
void make_folders(const std::string& path, mode_t mode = 0777);

// Writes `text` as the new file `path`, all or nothing: into a temporary file
// in the same folder, flushed to the disk, then renamed into place only while
// no file of that name is there. On every failure, interrupts included, the
// temporary is gone and a Failure names `path` (a file already there:
// "... already exists").
void write_new_file(const std::string& path, std::string_view text);

}  // namespace host
