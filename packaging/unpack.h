#pragma once

// Reading the archive at the end of setup.run (see run_archive.h), checking
// it, and writing it out into the private folder.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace loader {

struct ArchiveEntry {
    char kind = 0;  // 'd' a folder, 'f' a file
    mode_t mode = 0;
    std::string path;         // relative to the private folder
    std::size_t content = 0;  // where its bytes start in the archive
    std::size_t size = 0;
};

struct Archive {
    std::vector<unsigned char> bytes;
    std::vector<ArchiveEntry> entries;
    std::size_t longest_path = 0;  // of the entries' paths
};

// The archive of the package file `path`, open as `fd`, read whole and checked
// against the checksum the packer stored: nothing is written or run before it
// is known to be what was packed. A package that fails the check throws
// DamagedPackage.
Archive read_archive(int fd, const std::string& path);

void unpack(const Archive& archive, const PrivateFolder& folder);

// Whether `name` in the folder is a plain file this user may run.
bool holds_program(const PrivateFolder& folder, const char* name);

}  // namespace loader
