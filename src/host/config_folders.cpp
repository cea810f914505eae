/*
 * Turns the XDG variables and HOME into the folders to look in for configuration and into the
 * log's path. The overloads without parameters only read the environment; the ones that take the
 * variables hold the rules. A folder has to pass usable before setup_folder_in extends it, so no
 * relative path gets into a result.
 */
#include "host/config_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace host {
namespace {

// The view points into the environment's own string, so it holds only until that variable is
// changed.
std::optional<std::string_view> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

bool usable(std::optional<std::string_view> path) {
    // Unset, empty and relative values all fail here.
    return path && path->starts_with('/');
}

std::string setup_folder_in(std::string_view folder) {
    // Trailing slashes go first, so "/etc/xdg//" gives "/etc/xdg/setup/", and "/" gives "/setup/".
    while (folder.ends_with('/'))
        folder.remove_suffix(1);
    return std::string(folder) + "/setup/";
}

}  // namespace

std::vector<std::string> config_folders(const ConfigVariables& variables) {
    std::vector<std::string> folders;
    if (usable(variables.config_home)) {
        folders.push_back(setup_folder_in(*variables.config_home));
    } else if (usable(variables.home)) {
        folders.push_back(setup_folder_in(std::string(*variables.home) + "/.config"));
    }
    std::string_view dirs = "/etc/xdg";
    if (variables.config_dirs && !variables.config_dirs->empty()) dirs = *variables.config_dirs;
    for (;;) {
        auto colon = dirs.find(':');
        std::string_view folder = dirs.substr(0, colon);
        // Empty and relative pieces are skipped: "/a::b:/c" adds "/a/setup/" and "/c/setup/", in
        // that order.
        if (usable(folder)) folders.push_back(setup_folder_in(folder));
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return folders;
}

std::vector<std::string> config_folders() {
    return config_folders(
        {variable("XDG_CONFIG_HOME"), variable("HOME"), variable("XDG_CONFIG_DIRS")});
}

std::optional<std::string> log_path(const LogVariables& variables) {
    // Only the exact text "off" matches; an unset variable compares unequal and leaves the log on.
    if (variables.setup_log == "off") return std::nullopt;
    if (usable(variables.state_home)) return setup_folder_in(*variables.state_home) + "log";
    if (usable(variables.home)) {
        return setup_folder_in(std::string(*variables.home) + "/.local/state") + "log";
    }
    return std::nullopt;
}

std::optional<std::string> log_path() {
    return log_path({variable("XDG_STATE_HOME"), variable("HOME"), variable("SETUP_LOG")});
}

bool something_at(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) return true;
    // A folder that cannot be searched hides what it holds: reading it then
    // says why, naming the file.
    return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace host
