#pragma once

// Reading the archive at the end of setup.run (see run_archive.h) into the
// private folder.

#include <cstdint>

#include "temp_folder.h"

namespace loader {

struct ArchiveRange {
    std::uint64_t begin;
    std::uint64_t end;
};

// Where the archive lies in the package file open as `fd`.
ArchiveRange find_archive(int fd);

void unpack(int package, ArchiveRange range, const PrivateFolder& folder);

// Whether `name` in the folder is a plain file this user may run.
bool holds_program(const PrivateFolder& folder, const char* name);

}  // namespace loader
