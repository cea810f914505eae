#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a person keeps their own catalogues and scripts, as the XDG Base
// Directory rules place configuration: their own folder first, then the
// system's folders in the order given. And where the tool keeps its log, as
// the same rules place state.
namespace host {

// The environment variable `name` as it stands; none where it is not set.
std::optional<std::string_view> environment_value(const char* name);

// The variables the rules read, each as it stands in the environment.
struct ConfigVariables {
    std::optional<std::string_view> config_home;  // XDG_CONFIG_HOME
    std::optional<std::string_view> home;         // HOME
    std::optional<std::string_view> config_dirs;  // XDG_CONFIG_DIRS
};

// The tool's configuration folders, most wanted first, each ending in
// "setup/": XDG_CONFIG_HOME (else HOME's .config), then every folder of
// XDG_CONFIG_DIRS (else /etc/xdg). A relative or empty path anywhere is
// ignored, as the rules say; so is a HOME that is not absolute.
std::vector<std::string> config_folders(const ConfigVariables& variables);

// The same from the environment of this run.
std::vector<std::string> config_folders();

// The person's own copy of `name` (a path below "setup/", such as
// "scripts/docker.sh"), links resolved: in the first configuration folder
// that holds something by that name and that no one but root and this user
// could change (host/base/safe_path.h), from / down to the file itself. A copy
// that someone else could change is passed over for the next folder, with one
// line on standard error naming it and why, once a run. Nothing when no folder
// holds a copy: the shipped file serves. A copy whose links cannot be followed
// is a Failure that names it.
std::optional<std::string> own_file(std::string_view name);

// The variables the log's place is read from, each as it stands.
struct LogVariables {
    std::optional<std::string_view> state_home;  // XDG_STATE_HOME
    std::optional<std::string_view> home;        // HOME
    std::optional<std::string_view> setup_log;   // SETUP_LOG: "off", "0", "no", "false"
};

// Where the log of what ran goes, as the rules place state: XDG_STATE_HOME's
// "setup/log", else HOME's ".local/state/setup/log". None where SETUP_LOG is
// "off", "0", "no" or "false", in any case ("OFF", "No"), or where neither
// names an absolute folder (a service without a home).
std::optional<std::string> log_path(const LogVariables& variables);

// The same from the environment of this run.
std::optional<std::string> log_path();

}  // namespace host
