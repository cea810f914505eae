#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Files the tool writes for the person (the export), never over one that is
// there already.
namespace host {

// Makes the folder `path` and any missing folders above it, each with `mode`
// (less the umask); a Failure names the one that could not be made.
void make_folders(const std::string& path, mode_t mode = 0777);

struct NewFile {
    std::string path;
    std::string text;
};

// Writes every file of `files` as a new file, all or none: each into a
// temporary in its folder, flushed to the disk, then all renamed into place,
// each only while no file of its name is there. `report` runs once all are
// in place; where it fails, as where a write or a rename does, the files
// already renamed and the temporaries are removed again and a Failure names
// the file at fault (a file already there: "... already exists"). The
// signals that end a run from the terminal wait until it is all done or
// undone.
void write_new_files(const std::vector<NewFile>& files, const std::function<void()>& report);

}  // namespace host
