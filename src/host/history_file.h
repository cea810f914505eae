#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"

// The history of what runs installed: a file of the person's own beside the
// log, under the log's rules. A run through sudo keeps the person's history,
// not root's: it is read and written with the person's rights, so that what
// they installed through sudo is theirs to list and take back, and no file of
// root's lands in their home.
namespace host {

struct HistoryPlace {
    std::string path;
    uid_t owner;  // whose rights read and write it
    gid_t group;
};

// The variables the history's place is read from, each as it stands.
struct HistoryVariables {
    std::optional<std::string_view> state_home;  // XDG_STATE_HOME
    std::optional<std::string_view> home;        // HOME
    std::optional<std::string_view> setup_log;   // SETUP_LOG turns it off too
    std::optional<std::string_view> sudo_uid;    // SUDO_UID, heeded only as root
};

// XDG_STATE_HOME's "setup/history", else HOME's ".local/state/setup/history";
// as root through sudo, the home of the user SUDO_UID names instead. None
// where SETUP_LOG turns the log off or no absolute folder is named.
std::optional<HistoryPlace> history_place(const HistoryVariables& variables);

// The same from the environment of this run.
std::optional<HistoryPlace> history_place();

// Appends `line` as append_line (host/log_file.h) does, with the owner's rights.
Result<void> append_history_line(const HistoryPlace& place, std::string_view line);

// The whole history, empty where there is none yet; else why it cannot be
// read: the safe-path rule applies as to the log, for the owner.
Result<std::string> read_history(const HistoryPlace& place);

}  // namespace host
