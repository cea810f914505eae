#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// A process that holds a package database.
struct LockHolder {
    std::string name;  // its command name, "?" when it cannot be told
    long pid = 0;
};

// The process holding a record lock on `path` (fcntl), if any.
std::optional<LockHolder> record_lock_holder(std::string_view path);

// A running process whose command name is `name`, if any.
std::optional<LockHolder> process_named(std::string_view name);

}  // namespace host
