#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/command.h"
#include "actions/families.h"
#include "host/result.h"
#include "host/run.h"

// The one place the tool starts a command: every action's commands pass
// through here, so what the tool says it runs and what it really runs can
// never drift apart. A dry run and the report of failed commands live here
// too, for the same reason.
namespace actions {

// Set once by the command line, before anything runs: from then on every
// command is shown as "would run: ..." instead of started, and counts as
// succeeded. Scripts that preview (Command::previews) still run, with
// SETUP_DRY_RUN=1, and count as the commands they are: a failed preview is
// reported and summed up as a failed command.
void set_dry_run(bool dry);
bool dry_run();

// Set once by the command line, before anything runs: the run's family (none
// where no package tool was found), whose words the line about getting sudo
// uses.
void set_family(const Family* family);

// Runs `command` in the foreground with the tool's own terminal and returns
// its status (127 when it could not be started). While the command's package
// lock is held it waits; a lock left stale is named once and the command is
// not started (status 1). Its note is kept for the end of the action. A
// command through sudo on a
// machine without sudo runs as it stands where the tool is already root, and
// is not started elsewhere: one line says how to get sudo. A command that
// fails is remembered for the ActionReport. Every command started (queries
// too) is written to the log of what ran: the time, the command as shown, how
// it ended and how long it took; a dry run writes nothing there.
int run(const Command& command);

// How the last command run() did not show ended, as the failure report says
// it: "exit status 100", "killed by signal SIGKILL", "could not be started",
// or `locked_ending` where its package database was locked.
const std::string& last_ending();
inline constexpr std::string_view locked_ending = "its package database is locked";

// Enters `folder` as host::enter_own_folder does (or says why not); in a dry
// run only says "would enter: FOLDER".
Result<void> enter_folder(const std::string& folder);

// A line only a dry run shows: where a later step would find the machine
// changed by commands that were only shown.
void say_in_dry_run(std::string_view line);

// The end of one action, on every way out (an exception included): each
// distinct note of the commands run since it began, then one line a command
// that failed, on standard output: "Failed (exit status 100): sudo apt
// install -y x". Nothing when all succeeded and none has a note.
class ActionReport {
  public:
    ActionReport() = default;
    ActionReport(const ActionReport&) = delete;
    ActionReport& operator=(const ActionReport&) = delete;
    ~ActionReport();
};

// The run's one summary: `lines` said, and written to the log. From then on
// report_summary says nothing.
void say_summary(const std::vector<std::string>& lines);

// Where commands were started and no summary was said yet: "Summary: 3
// commands ran, 1 failed, in 4.1 s."
void report_summary();

// Runs `command`, a query that reads and changes nothing (a program's words,
// never through sudo or a shell), and returns its standard output with its
// status; its input is /dev/null, its errors reach the person. A dry run
// only shows it, and it prints nothing.
host::Captured capture(const Command& command);

}  // namespace actions
