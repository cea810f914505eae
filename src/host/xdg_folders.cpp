/*
 * Works out where a person's own files and the log belong, and picks the copy to read. The
 * overloads that take a struct apply the path rules to the values given; those without arguments
 * fill that struct from the environment and call them. own_file() walks the folders in order and
 * returns the first copy that exists and passes safe_to_read(), as a resolved path.
 */
#include "host/xdg_folders.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host/base/probe.h"
#include "host/base/safe_path.h"
#include "host/failure.h"
#include "host/output.h"

namespace host {
namespace {

// An absent, empty or relative value fails here, so a caller may dereference the optional once
// this has said yes.
bool usable(std::optional<std::string_view> path) {
    return path && path->starts_with('/');
}

std::string setup_folder_in(std::string_view folder) {
    // "/srv/conf//" gives "/srv/conf/setup/", and "/" gives "/setup/".
    while (folder.ends_with('/'))
        folder.remove_suffix(1);
    return std::string(folder) + "/setup/";
}

// `path` with its links resolved, where no one but root and this user could
// change it. Reading the resolved path, not `path`, leaves no link on the way
// for someone else to turn elsewhere after the check.
std::optional<std::string> safe_to_read(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        throw Failure("cannot read " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    auto why = unsafe_way_to(resolved, info);
    if (why.empty()) return resolved;
    static std::set<std::string> refused;
    // insert() reports true only for a path not yet in the set, which lives as long as the
    // process, so asking again for the same file adds no second line.
    if (refused.insert(path).second) report_error("not reading " + path + ": " + why);
    return std::nullopt;
}

// Whether SETUP_LOG's `value` is one of the words that turn the log off, in
// any case.
bool turned_off(std::string_view value) {
    std::string word(value);
    for (auto& letter : word)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return word == "off" || word == "0" || word == "no" || word == "false";
}

}  // namespace

// The view points into the environment's own storage: changing that variable later can leave it
// dangling.
std::optional<std::string_view> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

std::vector<std::string> config_folders(const ConfigVariables& variables) {
    std::vector<std::string> folders;
    if (usable(variables.config_home)) {
        folders.push_back(setup_folder_in(*variables.config_home));
    } else if (usable(variables.home)) {
        folders.push_back(setup_folder_in(std::string(*variables.home) + "/.config"));
    }
    std::string_view dirs = "/etc/xdg";
    // A variable that is set but empty falls back to /etc/xdg, just as an unset one does.
    if (variables.config_dirs && !variables.config_dirs->empty()) dirs = *variables.config_dirs;
    for (;;) {
        auto colon = dirs.find(':');
        // Without a colon, find() gives npos and substr() takes all that is left. "/a::b:/c"
        // yields "/a/setup/" and "/c/setup/": the empty piece and the relative "b" are dropped.
        std::string_view folder = dirs.substr(0, colon);
        if (usable(folder)) folders.push_back(setup_folder_in(folder));
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return folders;
}

std::vector<std::string> config_folders() {
    return config_folders({environment_value("XDG_CONFIG_HOME"), environment_value("HOME"),
                           environment_value("XDG_CONFIG_DIRS")});
}

std::optional<std::string> own_file(std::string_view name) {
    for (const auto& folder : config_folders()) {
        std::string path = folder + std::string(name);
        if (!something_at(path)) continue;
        if (auto safe = safe_to_read(path)) return safe;
    }
    return std::nullopt;
}

std::optional<std::string> log_path(const LogVariables& variables) {
    // Tested before the folders, so an off word wins over them; another value of SETUP_LOG changes
    // nothing and is not taken as a path.
    if (variables.setup_log && turned_off(*variables.setup_log)) return std::nullopt;
    if (usable(variables.state_home)) return setup_folder_in(*variables.state_home) + "log";
    if (usable(variables.home)) {
        return setup_folder_in(std::string(*variables.home) + "/.local/state") + "log";
    }
    return std::nullopt;
}

std::optional<std::string> log_path() {
    return log_path({environment_value("XDG_STATE_HOME"), environment_value("HOME"),
                     environment_value("SETUP_LOG")});
}
}  // namespace host
