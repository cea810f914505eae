// The order in which the person's own catalogue folders are searched, as the
// XDG Base Directory rules give it.
#include <gtest/gtest.h>

#include "host/xdg_folders.h"

namespace {

using Folders = std::vector<std::string>;
// Stands for a variable that is absent, as distinct from one set to an empty string; in the log
// table it also means that no path is expected.
constexpr std::nullopt_t unset = std::nullopt;

// The person's own folder comes before the system ones, and a relative path is dropped, not
// resolved. An unset or empty system list falls back to /etc/xdg, but a list holding only relative
// entries does not: "rel" leaves just the folder under /h.
TEST(ConfigFolders, FollowTheBaseDirectoryRules) {
    struct Case {
        const char* name;
        // Values go in by position: own configuration folder, home, then the colon-separated
        // system list.
        host::ConfigVariables variables;
        Folders expected;
    } cases[] = {
        {"defaults", {unset, "/home/ann", unset}, {"/home/ann/.config/setup/", "/etc/xdg/setup/"}},
        {"own folder set", {"/cfg", "/home/ann", unset}, {"/cfg/setup/", "/etc/xdg/setup/"}},
        {"empty own folder",
         {"", "/home/ann", ""},
         {"/home/ann/.config/setup/", "/etc/xdg/setup/"}},
        {"relative own folder is ignored",
         {"cfg", "/home/ann", unset},
         {"/home/ann/.config/setup/", "/etc/xdg/setup/"}},
        {"no HOME", {unset, unset, unset}, {"/etc/xdg/setup/"}},
        {"relative HOME", {unset, "home", unset}, {"/etc/xdg/setup/"}},
        {"empty HOME", {unset, "", unset}, {"/etc/xdg/setup/"}},
        {"system folders in order",
         {"/cfg/", "/home/ann", "/etc/a:/etc/b/"},
         {"/cfg/setup/", "/etc/a/setup/", "/etc/b/setup/"}},
        {"empty and relative system folders are skipped",
         {unset, "/h", ":rel:/etc/a::"},
         {"/h/.config/setup/", "/etc/a/setup/"}},
        {"only relative system folders", {unset, "/h", "rel"}, {"/h/.config/setup/"}},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, since EXPECT_EQ lets the loop carry on to
        // later rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host::config_folders(c.variables), c.expected);
    }
}

// The log goes where the same rules place state, and nowhere without a home.
TEST(LogPath, FollowsTheBaseDirectoryRulesAndCanBeTurnedOff) {
    using Path = std::optional<std::string>;
    // An absolute state folder wins over home, and without either there is no path. The third
    // value is a switch matched as a whole word: "off" and "No" give no path even with /st set,
    // while "offline" still gives /st/setup/log.
    struct Case {
        const char* name;
        host::LogVariables variables;
        Path expected;
    } cases[] = {
        {"default", {unset, "/home/ann", unset}, "/home/ann/.local/state/setup/log"},
        {"own state folder", {"/st/", "/home/ann", unset}, "/st/setup/log"},
        {"relative state folder is ignored",
         {"st", "/home/ann", unset},
         "/home/ann/.local/state/setup/log"},
        {"empty state folder", {"", "/home/ann", ""}, "/home/ann/.local/state/setup/log"},
        {"turned off", {"/st", "/home/ann", "off"}, unset},
        {"turned off in capitals", {"/st", "/home/ann", "No"}, unset},
        {"a word that only begins like one", {"/st", "/home/ann", "offline"}, "/st/setup/log"},
        {"no home", {unset, unset, unset}, unset},
        {"relative home", {unset, "home", unset}, unset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares optionals, so a row expecting no path fails if even an empty string comes back.
        EXPECT_EQ(host::log_path(c.variables), c.expected);
    }
}

}  // namespace
