// The log of what ran and the summary line that ends a run: each command the
// tool starts, how it ended and how long it took, appended one line at a time
// to a file only the person may read; never a reason to stop the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "action_support.h"
#include "harness.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

Lines lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Lines lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

unsigned mode_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// A line of the log with its time and duration made "T": what a test can know.
std::string timeless(const std::string& line) {
    static const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d{4}\t)");
    static const std::regex took(R"(\d+\.\d s)");
    if (!std::regex_search(line, stamp)) return "no time stamp: " + line;
    return std::regex_replace(std::regex_replace(line, stamp, "T\t"), took, "T s");
}

Lines timeless(const Lines& lines) {
    Lines out;
    for (const auto& line : lines)
        out.push_back(timeless(line));
    return out;
}

TEST(RunLog, EachCommandAndTheSummaryGoToTheStateFolder) {
    harness::Sandbox box;
    box.add_tools({"sudo"});
    box.on_call("sudo", "exit 100\n", 2);
    const std::string state = box.top() + "/state";
    // An escape byte of the person's text stays out of the log raw.
    auto first =
        box.run({"install", "--system", "vim", "a\x1b[2Jb"}, "", {{"XDG_STATE_HOME", state}});
    auto second = box.run({"install", "--drivers", "amd"}, "", {{"XDG_STATE_HOME", state}});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(second.status, 100) << second.err;
    EXPECT_EQ(first.err + second.err, "");

    const std::string log = state + "/setup/log";
    EXPECT_EQ(timeless(lines_of(log)),
              (Lines{"T\tsudo dnf install -y vim 'a^[[2Jb'\texit status 0\tT s",
                     "T\tSummary: 1 command ran, 0 failed, in T s.",
                     "T\tsudo dnf install mesa-dri-drivers\texit status 100\tT s",
                     "T\tSummary: 1 command ran, 1 failed, in T s."}));
    EXPECT_EQ(mode_of(state + "/setup"), 0700u);
    EXPECT_EQ(mode_of(log), 0600u);
}

// Without XDG_STATE_HOME the log is under HOME; apply's queries and its
// summary are there too.
TEST(RunLog, DefaultsToTheHomesStateFolderAndHoldsQueries) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    // pacman's way of saying it holds nothing: no warning.
    box.on_call("pacman", "exit 1\n", 1);
    box.on_call("pacman", "print vim\n", 2);
    harness::write_file(box.work() + "/lists/programs.txt", "vim\n");
    const std::string home = box.top() + "/home";
    fs::create_directories(home);
    auto result = box.run({"apply", "lists"}, "", {{"HOME", home}});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        timeless(lines_of(home + "/.local/state/setup/log")),
        (Lines{"T\tpacman -Qq\texit status 1\tT s", "T\tpacman -Slq\texit status 0\tT s",
               "T\tpacman -Sp --print-format %n vim\texit status 0\tT s",
               "T\tsudo pacman -S --needed --noconfirm vim\texit status 0\tT s",
               "T\tSummary: 1 installed, 0 already there, 0 not known here, 0 failed, in T s."}));
    EXPECT_EQ(mode_of(home + "/.local"), 0700u);
}

// Turned off, or in a dry run, nothing is written; a log that cannot be
// written, or that someone else could read or change, is one warning, and the
// commands all run.
TEST(RunLog, OffDryOrUnwritableTheRunGoesOn) {
    const bool root = geteuid() == 0;
    const auto other = harness::nobody();
    const std::string uid = std::to_string(other.uid);
    auto give_away = [&](const std::string& path) {
        ASSERT_EQ(chown(path.c_str(), other.uid, other.gid), 0) << path;
    };
    struct Case {
        const char* name;
        bool needs_root = false;
        std::map<std::string, std::string> environment;  // under the sandbox's top
        Lines arguments;
        // Readies the state folder "state" under the sandbox's top, which
        // holds a log written before: "state/setup/log".
        std::function<void(const std::string& state)> change = nullptr;
        std::string err;
        // The fault is the folder's, which the history of what was installed
        // shares: it is named for that file too.
        bool history_too = false;
    } cases[] = {
        {.name = "off",
         .environment = {{"XDG_STATE_HOME", "fresh"}, {"SETUP_LOG", "off"}},
         .arguments = {"install", "--system", "a", "b"},
         .err = ""},
        {.name = "dry run",
         .environment = {{"XDG_STATE_HOME", "fresh"}},
         .arguments = {"-n", "install", "--system", "a"},
         .err = ""},
        {.name = "a file where the folder goes",
         .environment = {{"XDG_STATE_HOME", "file"}},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .err = "setup: cannot write the log TOP/file/setup/log: cannot make the folder "
                "TOP/file/setup: Not a directory; the run goes on without it\n",
         .history_too = true},
        {.name = "a link in the log's place",
         .environment = {{"XDG_STATE_HOME", "state"}},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .change =
             [](const std::string& state) {
                 fs::rename(state + "/setup/log", state + "/elsewhere");
                 fs::create_symlink(state + "/elsewhere", state + "/setup/log");
             },
         .err = "setup: cannot write the log TOP/state/setup/log: TOP/state/setup/log is a link; "
                "the run goes on without it\n"},
        // Without O_NONBLOCK the open would wait for a reader for ever.
        {.name = "a FIFO in the log's place",
         .environment = {{"XDG_STATE_HOME", "state"}},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .change =
             [](const std::string& state) {
                 fs::remove(state + "/setup/log");
                 ASSERT_EQ(mkfifo((state + "/setup/log").c_str(), 0600), 0);
             },
         .err = "setup: cannot write the log TOP/state/setup/log: TOP/state/setup/log is not a "
                "regular file; the run goes on without it\n"},
        {.name = "a log others may write",
         .environment = {{"XDG_STATE_HOME", "state"}},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .change = [](const std::string& state) { chmod((state + "/setup/log").c_str(), 0622); },
         .err = "setup: cannot write the log TOP/state/setup/log: TOP/state/setup/log is writable "
                "by other users; the run goes on without it\n"},
        {.name = "a log folder others may write",
         .environment = {{"XDG_STATE_HOME", "state"}},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .change = [](const std::string& state) { chmod((state + "/setup").c_str(), 0777); },
         .err = "setup: cannot write the log TOP/state/setup/log: TOP/state/setup is writable by "
                "other users; the run goes on without it\n",
         .history_too = true},
        {.name = "a log folder of another user's",
         .needs_root = true,
         .environment = {{"XDG_STATE_HOME", "state"}},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .change = [&](const std::string& state) { give_away(state + "/setup"); },
         .err = "setup: cannot write the log TOP/state/setup/log: TOP/state/setup is owned by "
                "another user (uid " +
                uid + "); the run goes on without it\n",
         .history_too = true},
        {.name = "a log of another user's",
         .needs_root = true,
         .environment = {{"XDG_STATE_HOME", "state"}},
         .arguments = {"install", "--flatpak", "org.a.B"},
         .change = [&](const std::string& state) { give_away(state + "/setup/log"); },
         .err = "setup: cannot write the log TOP/state/setup/log: TOP/state/setup/log is owned by "
                "another user (uid " +
                uid + "); the run goes on without it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && !root) continue;
        harness::Sandbox box;
        box.add_tools({"sudo", "flatpak"});
        harness::write_file(box.top() + "/file", "not a folder\n");
        const std::string state = box.top() + "/state";
        harness::write_file(state + "/setup/log", "before\n");
        ASSERT_EQ(chmod((state + "/setup").c_str(), 0700), 0);
        ASSERT_EQ(chmod((state + "/setup/log").c_str(), 0600), 0);
        if (c.change) c.change(state);
        std::map<std::string, std::string> environment;
        for (const auto& [name, value] : c.environment)
            environment[name] = name == "SETUP_LOG" ? value : box.top() + "/" + value;

        auto began = std::chrono::steady_clock::now();
        auto result = box.run(c.arguments, "", environment);

        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
        EXPECT_EQ(result.status, 0);
        auto err = result.err;
        for (auto at = err.find(box.top()); at != std::string::npos; at = err.find(box.top()))
            err.replace(at, box.top().size(), "TOP");
        std::string expected = c.err;
        if (c.history_too) {
            std::string history = c.err;
            history.replace(history.find("the log"), 7, "the history");
            history.replace(history.find("setup/log:"), 10, "setup/history:");
            expected += history;
        }
        EXPECT_EQ(err, expected);
        EXPECT_FALSE(fs::exists(box.top() + "/fresh"));
        for (const auto& file : {state + "/setup/log", state + "/elsewhere"}) {
            if (fs::is_regular_file(fs::symlink_status(file))) {
                EXPECT_EQ(lines_of(file), Lines{"before"}) << file;
            }
        }
        if (c.arguments.front() != "-n") {
            EXPECT_FALSE(result.calls.empty());
        }
    }
}

// SETUP_LOG turns the log off with any of the usual words for it, in any
// case; any other value leaves it on.
TEST(RunLog, TheWordsThatTurnItOff) {
    struct Case {
        const char* value;
        bool written;
    } cases[] = {
        {"off", false},   {"OFF", false},    {"0", false},   {"no", false}, {"No", false},
        {"false", false}, {"FALSE", false},  {"on", true},   {"1", true},   {"yes", true},
        {"", true},       {"offline", true}, {"nope", true},
    };
    harness::Sandbox box;
    box.add_tools({"sudo"});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string state = box.top() + "/state" + std::to_string(++n);
        auto result = box.run({"install", "--system", "vim"}, "",
                              {{"XDG_STATE_HOME", state}, {"SETUP_LOG", c.value}});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(fs::exists(state + "/setup/log"), c.written);
    }
}

// The summary line ends a run that started commands, after the failure
// report; a run that started none has none.
TEST(RunSummary, EndsARunThatStartedCommands) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo", "yay"});
    box.on_call("yay", "exit 1\n", 1);
    actions_test::write_main_menus(box, "Install Programs from AUR\n");
    box.write_data("data/prompts/aur.txt", "one\ntwo\nthree\n");
    auto result = box.run_unprivileged({}, "1\n1 2 3\n2\n");
    EXPECT_EQ(result.status, 0) << result.err;
    auto report = result.out.find("Failed (exit status 1): yay -S --noconfirm one\n");
    auto summary = result.out.rfind("\nSummary: 3 commands ran, 1 failed, in ");
    ASSERT_NE(report, std::string::npos) << result.out;
    ASSERT_NE(summary, std::string::npos) << result.out;
    EXPECT_LT(report, summary);
    EXPECT_EQ(harness::without_run_summary(result.out).size(), summary + 1) << result.out;

    for (const Lines& arguments : {Lines{}, Lines{"-n", "install", "--system", "vim"}}) {
        harness::Sandbox quiet;
        quiet.add_tools({"pacman", "sudo"});
        actions_test::write_main_menus(quiet, "Update System\n");
        auto none = quiet.run(arguments, "2\n");
        EXPECT_EQ(none.out.find("Summary"), std::string::npos) << none.out;
    }
}

// An error that ends the run comes before the summary, which stays the last
// line: both streams read as the terminal shows them.
TEST(RunSummary, ComesAfterTheErrorThatEndedTheRun) {
    harness::Sandbox box;
    box.add_tools({"pacman", "sudo"});
    box.on_call("sudo", "exit 100\n");
    actions_test::write_main_menus(box, "Update System\n");
    auto result = box.run_as("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", box.binary()}, "1\n");
    EXPECT_EQ(result.status, 1);
    std::regex ending(
        "Failed \\(exit status 100\\): sudo pacman -Syu --noconfirm\n"
        "\\? Main Menu\n  1\\) Update System\n  2\\) Exit\n"
        "setup: end of input while waiting for an answer\n"
        "Summary: 1 command ran, 1 failed, in [0-9.]+ s\\.\n$");
    EXPECT_TRUE(std::regex_search(result.out, ending)) << result.out;
}

}  // namespace
