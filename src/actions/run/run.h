#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/command.h"
#include "actions/family/families.h"
#include "actions/run/summary.h"
#include "host/history_file.h"
#include "host/result.h"
#include "host/run.h"

namespace actions {

inline constexpr std::string_view locked_ending = "its package database is locked";

class Runner;

// The end of one action, on every way out (an exception included): each
// distinct note of the commands run since it began, then one line a command
// that failed, on standard output: "Failed (exit status 100): sudo apt
// install -y x". Nothing when all succeeded and none has a note. Only the
// runner makes one: auto report = runner.report();
class ActionReport {
  public:
    ActionReport(const ActionReport&) = delete;
    ActionReport& operator=(const ActionReport&) = delete;
    ~ActionReport();

  private:
    friend class Runner;
    explicit ActionReport(Runner& runner) : runner_(runner) {}
    Runner& runner_;
};

// The one place the tool starts a command: every action's commands pass
// through the run's one Runner, so what the tool says it runs and what it
// really runs can never drift apart. A dry run, the report of failed
// commands, the summary and the log live here too, for the same reason. The
// command line makes it once, before anything runs, and hands it down.
class Runner {
  public:
    // `dry`: every command is shown as "would run: ..." instead of started,
    // and counts as succeeded; questions (capture, answer) are still asked.
    // Scripts that preview (Command::previews) still run, with
    // SETUP_DRY_RUN=1, and count as the commands they are: a failed preview is
    // reported and summed up as a failed command. `family`: the run's family
    // (none where no package tool was found), whose words the line about
    // getting sudo uses. `command`: the run's command line as the history
    // names it ("setup apply lists"). The run's clock starts here.
    Runner(bool dry, const Family* family, std::string command = "setup");
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    bool dry_run() const { return dry_; }

    // Runs `command` in the foreground with the tool's own terminal and
    // returns its status (127 when it could not be started). While the
    // command's package lock is held it waits; a lock left stale is named
    // once and the command is not started (status 1). Its note is kept for
    // the end of the action. A command through sudo on a machine without
    // sudo runs as it stands where the tool is already root, and is not
    // started elsewhere: one line says how to get sudo. A command that fails
    // is remembered for the ActionReport. Every command started (queries
    // too) is written to the log of what ran: the time, the command as
    // shown, how it ended and how long it took; a dry run writes nothing
    // there.
    int run(const Command& command);

    // Runs `command`, a query that reads and changes nothing (a program's
    // words, never through sudo or a shell), and returns its standard output
    // with its status; its input is /dev/null, its errors reach the person. A
    // dry run runs it too, without showing it: only commands that would
    // change the machine are shown. It is logged where run() logs.
    host::Captured capture(const Command& command);

    // `command`, one of `query`'s questions, captured: its standard output,
    // empty where it found nothing; where it failed, how, as "\"apt-mark
    // showmanual\" failed (exit status 100)".
    Result<std::string> answer(const PackageQuery& query, const Command& command);

    // How the last command run() did not show ended, as the failure report
    // says it: "exit status 100", "killed by signal SIGKILL", "could not be
    // started", or `locked_ending` where its package database was locked.
    const std::string& last_ending() const { return last_ending_; }

    // Enters `folder` as host::enter_own_folder does (empty, or why not); in
    // a dry run only says "would enter: FOLDER".
    Result<void> enter_folder(const std::string& folder) const;

    // A line only a dry run shows: where a later step would find the machine
    // changed by commands that were only shown.
    void say_in_dry_run(std::string_view line) const;

    // Notes in the history that this run newly installed `names` (of `kind`:
    // see history.h): the first such note opens the run's entry, with its
    // number, time, family and command. A dry run notes nothing. Where the
    // history cannot be written, one line says so and the run goes on
    // without it.
    void record_installed(std::string_view kind, const std::vector<std::string>& names);

    // Whether this run notes what it installs: a real run whose history is
    // not turned off and has a place to live.
    bool keeps_history();

    // Opens the report of one action: see ActionReport.
    [[nodiscard]] ActionReport report() { return ActionReport(*this); }

    // How long the run has taken so far, by the clock on the wall: the time
    // every summary gives, questions and waits for a lock included.
    Duration elapsed() const;

    // The run's one summary: `lines` said, and written to the log. From then
    // on report_summary says nothing.
    void say_summary(const std::vector<std::string>& lines);

    // Where commands were started and no summary was said yet: "Summary: 3
    // commands ran, 1 failed, in 4.1 s."
    void report_summary();

  private:
    friend class ActionReport;
    void say_report();
    void log_line(const std::vector<std::string>& fields);
    int remember(const Command& command, const host::Ending& ending, Duration took);
    int remember_not_started(const Command& command);
    std::vector<std::string> environment_of(const Command& command) const;
    host::Ending start(const Command& command) const;
    host::Ending start_remembered(const Command& command);
    void keep_note(const Command& command);
    bool lock_free(const PackageLock& lock);
    int show(const Command& command);

    const bool dry_;
    const std::string sudo_hint_;  // how to get sudo on the run's family
    const std::chrono::steady_clock::time_point began_;
    bool said_sudo_missing_ = false;
    std::vector<std::string> failures_;    // report lines not yet shown
    std::vector<AfterNote> notes_;         // notes not yet said, each once
    std::vector<std::string_view> stale_;  // lock paths found stale: named once
    // For the summary: the commands started, how many failed.
    int started_ = 0;
    int failed_ = 0;
    bool summarized_ = false;
    std::string last_ending_;
    // The log: where it goes, found at the first line; none once it is off
    // or could not be written.
    bool log_looked_up_ = false;
    std::optional<std::string> log_;
    // The history: the run's entry, opened at the first name installed.
    std::string family_word_;
    std::string command_;
    bool history_looked_up_ = false;
    std::optional<host::HistoryPlace> history_;
    int run_number_ = 0;
};

}  // namespace actions
