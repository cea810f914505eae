/*
 * Finds the history file beside the log, and reads or appends to it with its owner's rights.
 * history_place settles the path, user and group; append_history_line and read_history then hold
 * an OwnersRights around all their file work, and return a failed switch as Unexpected before
 * touching the file. The effective IDs belong to the whole process, so other threads would feel
 * the switch too.
 */
#include "host/history_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "host/base/probe.h"
#include "host/failure.h"
#include "host/log_file.h"
#include "host/safe_file.h"
#include "host/xdg_folders.h"

namespace host {
namespace {

// The whole text must be a decimal number that fits uid_t: "1000" passes, while "", "-1" and
// "1000x" give nothing.
std::optional<uid_t> number_in(std::string_view text) {
    uid_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return number;
}

// The effective user and group of the history's owner for as long as it
// lives, where that is another than the tool's own (root's, through sudo).
class OwnersRights {
  public:
    explicit OwnersRights(const HistoryPlace& place) {
        if (place.owner == geteuid()) return;
        // The group changes first: once the effective user is no longer root, the switch to
        // another group could be refused.
        if (setegid(place.group) != 0) {
            why_not_ = std::strerror(errno);
            return;
        }
        if (seteuid(place.owner) != 0) {
            why_not_ = std::strerror(errno);
            take_back_group();
            return;
        }
        switched_ = true;
    }
    OwnersRights(const OwnersRights&) = delete;
    OwnersRights& operator=(const OwnersRights&) = delete;
    ~OwnersRights() {
        // Root's saved user ID lets it back: failing here would leave the
        // rest of the run with the wrong rights, which is worse than stopping.
        if (switched_ && seteuid(0) != 0) std::abort();
        // The group follows the user, so that it is restored with root's rights.
        if (switched_) take_back_group();
    }

    const std::string& why_not() const { return why_not_; }

  private:
    void take_back_group() const {
        if (setegid(saved_group_) != 0) std::abort();
    }

    // Initialised before the constructor's body runs, so it holds the group from before the
    // switch.
    gid_t saved_group_ = getegid();
    bool switched_ = false;
    std::string why_not_;
};

// "history" in the log's folder, where there is a log.
std::optional<std::string> beside_the_log(const LogVariables& variables) {
    auto log = log_path(variables);
    if (!log) return std::nullopt;
    // The + 1 keeps the slash: "/home/ann/.local/state/setup/log" becomes
    // "/home/ann/.local/state/setup/history".
    return log->substr(0, log->rfind('/') + 1) + "history";
}

}  // namespace

std::optional<HistoryPlace> history_place(const HistoryVariables& variables) {
    if (geteuid() == 0 && variables.sudo_uid) {
        auto uid = number_in(*variables.sudo_uid);
        // A malformed SUDO_UID, or 0, falls through to the ordinary variables below.
        if (uid && *uid != 0) {
            const passwd* user = getpwuid(*uid);
            // An unknown user or a home that is not absolute ends in no history, not in root's.
            if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') {
                return std::nullopt;
            }
            // No state_home is passed, so the path comes from the home in the user database,
            // whatever XDG_STATE_HOME says.
            auto path =
                beside_the_log({std::nullopt, std::string_view(user->pw_dir), variables.setup_log});
            if (!path) return std::nullopt;
            return HistoryPlace{*path, *uid, user->pw_gid};
        }
    }
    auto path = beside_the_log({variables.state_home, variables.home, variables.setup_log});
    if (!path) return std::nullopt;
    return HistoryPlace{*path, geteuid(), getegid()};
}

std::optional<HistoryPlace> history_place() {
    return history_place({environment_value("XDG_STATE_HOME"), environment_value("HOME"),
                          environment_value("SETUP_LOG"), environment_value("SUDO_UID")});
}

Result<void> append_history_line(const HistoryPlace& place, std::string_view line) {
    OwnersRights rights(place);
    if (!rights.why_not().empty()) return Unexpected{rights.why_not()};
    return append_line(place.path, line);
}

Result<std::string> read_history(const HistoryPlace& place) {
    OwnersRights rights(place);
    if (!rights.why_not().empty()) return Unexpected{rights.why_not()};
    if (!something_at(place.path)) return std::string();
    try {
        return read_safe_text_file(place.path);
    } catch (const Failure& failure) {
        return Unexpected{std::string(failure.what())};
    }
}

}  // namespace host
