#include "host/data_root.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "host/base/probe.h"
#include "host/failure.h"

namespace host {
namespace {

std::string stored_root;

std::optional<std::string> real_path(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
    return std::string(resolved);
}

// The folder part of `file` with its slash, for a name to follow.
std::string folder_prefix(const std::string& file) {
    auto slash = file.rfind('/');
    if (slash == std::string::npos) return "./";
    return file.substr(0, slash + 1);
}

}  // namespace

std::string find_data_root(const char* argv0) {
    if (auto self = real_path("/proc/self/exe")) return folder_prefix(*self);

    // No /proc (a bare chroot): find the program the way the shell that
    // started it did, then resolve its links.
    std::string name = argv0 != nullptr ? argv0 : "";
    if (!name.empty() && name.find('/') == std::string::npos) {
        if (auto found = find_program(name)) name = *found;
    }
    if (auto self = real_path(name)) return folder_prefix(*self);
    throw Failure("cannot find the program's own file (" +
                  (name.empty() ? std::string("no name") : name) + ")");
}

void set_data_root(std::string root) {
    stored_root = std::move(root);
}

const std::string& data_root() {
    return stored_root;
}

}  // namespace host
