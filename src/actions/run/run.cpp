#include "actions/run/run.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "actions/ask/preflight.h"
#include "actions/family/families.h"
#include "actions/run/history.h"
#include "actions/run/summary.h"
#include "host/base/probe.h"
#include "host/clock.h"
#include "host/failure.h"
#include "host/log_file.h"
#include "host/output.h"
#include "host/own_folder.h"
#include "host/run.h"
#include "host/sudo_refresher.h"
#include "host/user.h"
#include "host/xdg_folders.h"
#include "text/escape.h"

namespace actions {
namespace {

using Clock = std::chrono::steady_clock;

// How to get sudo on this family.
std::string sudo_hint(const Family* family) {
    if (family == nullptr) {
        return "as root, install sudo and add yourself to the group it lets in, then log in again";
    }
    std::string hint = "as root (su -), run \"";
    hint += shell_text(without_sudo(with_words(family->install, {"sudo"})));
    hint += "\" and \"usermod -aG ";
    hint += family->admin_group;
    hint += " YOUR-USER-NAME\"";
    if (family->admin_group_needs_visudo) {
        hint += ", allow the " + std::string(family->admin_group) + " group with visudo";
    }
    return hint + ", then log in again";
}

// A command as the person reads it: quoted to paste, then every byte that
// would drive the terminal (a catalogue word may hold any) shown escaped. A
// tab only moves the cursor and pastes as itself, so it stands.
std::string shown_text(const Command& command) {
    std::string quoted = shell_text(command);
    std::string text;
    std::size_t start = 0;
    for (std::size_t tab = quoted.find('\t'); tab != std::string::npos;
         start = tab + 1, tab = quoted.find('\t', start)) {
        text::append_escaped(text, std::string_view(quoted).substr(start, tab - start));
        text += '\t';
    }
    text::append_escaped(text, std::string_view(quoted).substr(start));
    return text;
}

}  // namespace

Runner::Runner(bool dry, const Family* family, std::string command)
    : dry_(dry),
      sudo_hint_(sudo_hint(family)),
      began_(Clock::now()),
      family_word_(family != nullptr ? family->word : "none"),
      command_(std::move(command)) {}

bool Runner::keeps_history() {
    if (dry_) return false;
    if (!history_looked_up_) {
        history_ = host::history_place();
        history_looked_up_ = true;
    }
    return history_.has_value();
}

void Runner::record_installed(std::string_view kind, const std::vector<std::string>& names) {
    if (names.empty() || !keeps_history()) return;
    auto write = [&](const std::string& line) {
        auto written = host::append_history_line(*history_, line);
        if (written) return true;
        host::report_error("cannot write the history " + history_->path + ": " + written.error() +
                           "; the run goes on without it");
        history_.reset();
        return false;
    };
    if (run_number_ == 0) {
        auto text = host::read_history(*history_);
        if (!text) {
            host::report_error("cannot read the history " + history_->path + ": " + text.error() +
                               "; the run goes on without it");
            history_.reset();
            return;
        }
        run_number_ = next_run_number(*text);
        if (!write(run_line(run_number_, host::time_stamp(), family_word_, command_))) return;
    }
    write(installed_line(run_number_, kind, names));
}

// One line of the log: the time, then `fields`, separated by tabs. Text
// that came from a catalogue is escaped, so that no line holds a tab, a
// line break or a terminal's escape of its own.
void Runner::log_line(const std::vector<std::string>& fields) {
    if (dry_) return;
    if (!log_looked_up_) {
        log_ = host::log_path();
        log_looked_up_ = true;
    }
    if (!log_) return;
    std::string line = host::time_stamp();
    for (const auto& field : fields) {
        line += '\t';
        text::append_escaped(line, field);
    }
    auto written = host::append_line(*log_, line);
    if (written) return;
    host::report_error("cannot write the log " + *log_ + ": " + written.error() +
                       "; the run goes on without it");
    log_.reset();
}

int Runner::remember(const Command& command, const host::Ending& ending, Duration took) {
    ++started_;
    last_ending_ = host::ending_text(ending);
    if (!ending.succeeded()) {
        ++failed_;
        failures_.push_back("Failed (" + last_ending_ + "): " + shown_text(command));
    }
    log_line({shell_text(command), last_ending_, duration_text(took)});
    return ending.status();
}

// What never started: remembered as such, without a time.
int Runner::remember_not_started(const Command& command) {
    return remember(command, {host::Ending::Kind::not_started, 0}, {});
}

std::vector<std::string> Runner::environment_of(const Command& command) const {
    auto environment = command.environment;
    // A script's own preview switch comes from the run alone, never from
    // the tool's environment.
    if (command.previews) environment.emplace_back(dry_ ? "SETUP_DRY_RUN=1" : "SETUP_DRY_RUN");
    return environment;
}

host::Ending Runner::start(const Command& command) const {
    auto environment = environment_of(command);
    if (command.shell) return host::run_shell(command.words.front(), environment);
    std::vector<std::string> arguments(command.words.begin() + 1, command.words.end());
    return host::run_args(command.words.front(), arguments, environment, command.handed);
}

// Starts `command` and remembers how it ended and how long it took.
host::Ending Runner::start_remembered(const Command& command) {
    auto began = Clock::now();
    auto ending = start(command);
    remember(command, ending, Clock::now() - began);
    return ending;
}

void Runner::keep_note(const Command& command) {
    if (command.note.after_run.empty()) return;
    if (std::find(notes_.begin(), notes_.end(), command.note) != notes_.end()) return;
    notes_.push_back(command.note);
}

// Whether the command's package database is free (after waiting for it);
// a lock once found stale stays so for the run.
bool Runner::lock_free(const PackageLock& lock) {
    if (lock.path.empty()) return true;
    if (std::find(stale_.begin(), stale_.end(), lock.path) != stale_.end()) return false;
    if (package_database_ready(lock)) return true;
    stale_.push_back(lock.path);
    return false;
}

// What a dry run does instead of starting `command`. A script that previews
// does run, and is remembered as any command is: a preview that fails stands
// in the report and the summary as the run it previews would.
int Runner::show(const Command& command) {
    host::say("would run: " + shown_text(command));
    if (!command.previews) return 0;
    return start_remembered(command).status();
}

int Runner::run(const Command& command) {
    if (command.words.empty()) return 0;
    if (!lock_free(command.lock)) {
        last_ending_ = locked_ending;
        return static_cast<int>(ExitStatus::failure);
    }
    keep_note(command);
    // A script runs sudo itself, perhaps only after a long step: the password
    // is asked for first and then kept fresh, as for the tool's own commands.
    if (command.calls_sudo && !host::running_as_root() && host::on_path("sudo")) {
        run(program({"sudo", "-v"}));
    }
    if (uses_sudo(command) && !host::on_path("sudo")) {
        // Root needs no sudo: a Debian installed with a root password has none.
        if (host::running_as_root()) {
            auto as_root = without_sudo(command);
            return dry_ ? show(as_root) : start_remembered(as_root).status();
        }
        if (dry_) {
            if (!said_sudo_missing_) {
                host::say(
                    "sudo is not installed: a real run could not start the commands "
                    "through sudo; " +
                    sudo_hint_);
                said_sudo_missing_ = true;
            }
            return show(command);
        }
        host::report_error("cannot run sudo: command not found; " + sudo_hint_);
        return remember_not_started(command);
    }
    if (dry_) return show(command);
    auto ending = start_remembered(command);
    // The password was given (or cached): keep it so for the rest of the run.
    if (ending.succeeded() && uses_sudo(command) && !host::running_as_root()) {
        host::keep_sudo_fresh();
    }
    return ending.status();
}

Result<void> Runner::enter_folder(const std::string& folder) const {
    if (!dry_) return host::enter_own_folder(folder);
    host::say("would enter: " + shown_text(program({folder})));
    return {};
}

void Runner::say_in_dry_run(std::string_view line) const {
    if (dry_) host::say(line);
}

ActionReport::~ActionReport() {
    runner_.say_report();
}

void Runner::say_report() {
    for (const auto& note : notes_)
        host::say(dry_ ? note.after_dry_run : note.after_run);
    notes_.clear();
    for (const auto& line : failures_)
        host::say(line);
    failures_.clear();
}

host::Captured Runner::capture(const Command& command) {
    if (command.words.empty()) return {};
    if (command.shell || uses_sudo(command)) {
        throw Failure("internal error: a query runs as the person and without a shell: " +
                      shown_text(command));
    }
    // A dry run asks too: a question changes nothing, and its answer is what
    // the dry run's plan stands on. Only the log is left alone.
    std::vector<std::string> arguments(command.words.begin() + 1, command.words.end());
    auto began = Clock::now();
    auto captured =
        host::capture_args(command.words.front(), arguments, command.environment, command.handed);
    log_line({shell_text(command), host::ending_text(captured.ending),
              duration_text(Clock::now() - began)});
    return captured;
}

Result<std::string> Runner::answer(const PackageQuery& query, const Command& command) {
    auto captured = capture(command);
    if (found_nothing(query, captured.ending.status(), captured.out)) return std::string();
    if (captured.ending.succeeded()) return std::move(captured.out);
    // Built up in place: GCC 12 takes "..." + std::string&& for an
    // overlapping copy at -O2.
    std::string failure = "\"";
    failure += shell_text(command);
    failure += "\" failed (";
    failure += host::ending_text(captured.ending);
    failure += ")";
    return Unexpected{std::move(failure)};
}

Duration Runner::elapsed() const {
    return Clock::now() - began_;
}

void Runner::say_summary(const std::vector<std::string>& lines) {
    summarized_ = true;
    for (const auto& line : lines) {
        host::say(line);
        log_line({line});
    }
}

void Runner::report_summary() {
    if (summarized_ || started_ == 0) return;
    say_summary({run_summary(started_, failed_, elapsed())});
}

}  // namespace actions
