#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the running system says about itself through its files: whether it is
// image-based, whether Secure Boot is on, who holds a package database. Every
// path is read under the system root, which is "/" except where the
// environment variable SETUP_SYSTEM_ROOT names a folder: a seam for the
// tests, which point it at a fixture folder. It is read once.
namespace host {

// `path` (an absolute path such as "/run/ostree-booted") under the system root.
std::string system_path(std::string_view path);

// /run/ostree-booted exists, or /etc/os-release has an OSTREE_VERSION line.
bool image_based_system();

// The EFI variable SecureBoot says 1. No EFI, or no variable: off.
bool secure_boot_on();

// Whether a file exists under the system root.
bool system_file_exists(std::string_view path);

// The regular files (or links to one) of `folder` under the system root
// whose names hold `part` and end with `ending`, as paths under that root,
// sorted: a package tool's indexes and catalogues. None where the folder is
// not there or cannot be read.
std::vector<std::string> system_files(std::string_view folder, std::string_view part,
                                      std::string_view ending);

// A process that holds a package database.
struct LockHolder {
    std::string name;  // its command name, "?" when it cannot be told
    long pid = 0;
};

// The process holding a record lock on `path` (fcntl), if any. Only a
// regular file is probed: opening a FIFO would wait for a writer, and a link
// is not followed.
std::optional<LockHolder> record_lock_holder(std::string_view path);

// A running process whose command name is `name`, if any.
std::optional<LockHolder> process_named(std::string_view name);

// Who has a file open, as /proc (under the system root too) shows it.
struct OpenFileHolder {
    std::optional<LockHolder> holder;  // one process with the file open
    bool every_process_seen = true;    // false: some process's files could not be read
};

// A process with `path` open, whatever its name: the one whose /proc/PID/fd
// holds the file of the same device and inode. No file at `path`: no holder.
OpenFileHolder open_file_holder(std::string_view path);

}  // namespace host
