#include "actions/run.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "actions/families.h"
#include "actions/preflight.h"
#include "actions/summary.h"
#include "host/base/probe.h"
#include "host/clock.h"
#include "host/config_folders.h"
#include "host/failure.h"
#include "host/log_file.h"
#include "host/output.h"
#include "host/own_folder.h"
#include "host/run.h"
#include "host/sudo_refresher.h"
#include "host/user.h"
#include "prompt/escape.h"

namespace actions {
namespace {

using Clock = std::chrono::steady_clock;

// Everything the runner keeps between commands, in one place.
struct RunnerState {
    bool dry = false;
    const Family* family = nullptr;
    bool said_sudo_missing = false;
    std::vector<std::string> failures;    // report lines not yet shown
    std::vector<AfterNote> notes;         // notes not yet said, each once
    std::vector<std::string_view> stale;  // lock paths found stale: named once
    // For the summary: the commands started, how many failed, their time.
    int started = 0;
    int failed = 0;
    Duration took{};
    bool summarized = false;
    std::string last_ending;
    // The log: where it goes, found at the first line; none once it is off
    // or could not be written.
    bool log_looked_up = false;
    std::optional<std::string> log;
};

RunnerState state;

// How to get sudo on this family.
std::string sudo_hint() {
    const Family* family = state.family;
    if (family == nullptr) {
        return "as root, install sudo and add yourself to the group it lets in, then log in again";
    }
    std::string hint = "as root (su -), run \"";
    hint += shell_text(without_sudo(with_words(family->install, {"sudo"})));
    hint += "\" and \"usermod -aG ";
    hint += family->admin_group;
    hint += " YOUR-USER-NAME\"";
    if (family->id == FamilyId::arch) hint += ", allow the wheel group with visudo";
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
        prompt::append_escaped(text, std::string_view(quoted).substr(start, tab - start));
        text += '\t';
    }
    prompt::append_escaped(text, std::string_view(quoted).substr(start));
    return text;
}

// One line of the log: the time, then `fields`, separated by tabs. Text
// that came from a catalogue is escaped, so that no line holds a tab, a
// line break or a terminal's escape of its own.
void log_line(const std::vector<std::string>& fields) {
    if (state.dry) return;
    if (!state.log_looked_up) {
        state.log = host::log_path();
        state.log_looked_up = true;
    }
    if (!state.log) return;
    std::string line = host::time_stamp();
    for (const auto& field : fields) {
        line += '\t';
        prompt::append_escaped(line, field);
    }
    auto error = host::append_line(*state.log, line);
    if (error.empty()) return;
    host::report_error("cannot write the log " + *state.log + ": " + error +
                       "; the run goes on without it");
    state.log.reset();
}

int remember(const Command& command, const host::Ending& ending, Duration took) {
    ++state.started;
    state.took += took;
    state.last_ending = describe(ending);
    if (!ending.succeeded()) {
        ++state.failed;
        state.failures.push_back("Failed (" + state.last_ending + "): " + shown_text(command));
    }
    log_line({shell_text(command), state.last_ending, duration_text(took)});
    return ending.status();
}

// What never started: remembered as such, without a time.
int remember_not_started(const Command& command) {
    return remember(command, {host::Ending::Kind::not_started, 0}, {});
}

std::vector<std::string> environment_of(const Command& command) {
    auto environment = command.environment;
    // A script's own preview switch comes from the run alone, never from
    // the tool's environment.
    if (command.previews) environment.emplace_back(state.dry ? "SETUP_DRY_RUN=1" : "SETUP_DRY_RUN");
    return environment;
}

host::Ending start(const Command& command) {
    auto environment = environment_of(command);
    if (command.shell) return host::run_shell(command.words.front(), environment);
    std::vector<std::string> arguments(command.words.begin() + 1, command.words.end());
    return host::run_args(command.words.front(), arguments, environment, command.handed);
}

// Starts `command` and remembers how it ended and how long it took.
host::Ending start_remembered(const Command& command) {
    auto began = Clock::now();
    auto ending = start(command);
    remember(command, ending, Clock::now() - began);
    return ending;
}

void keep_note(const Command& command) {
    if (command.note.after_run.empty()) return;
    if (std::find(state.notes.begin(), state.notes.end(), command.note) != state.notes.end()) {
        return;
    }
    state.notes.push_back(command.note);
}

// Whether the command's package database is free (after waiting for it);
// a lock once found stale stays so for the run.
bool lock_free(const PackageLock& lock) {
    if (lock.path.empty()) return true;
    if (std::find(state.stale.begin(), state.stale.end(), lock.path) != state.stale.end()) {
        return false;
    }
    if (package_database_ready(lock)) return true;
    state.stale.push_back(lock.path);
    return false;
}

// What a dry run does instead of starting `command`. A script that previews
// does run, and is remembered as any command is: a preview that fails stands
// in the report and the summary as the run it previews would.
int show(const Command& command) {
    host::say("would run: " + shown_text(command));
    if (!command.previews) return 0;
    return start_remembered(command).status();
}

}  // namespace

std::string describe(const host::Ending& ending) {
    switch (ending.kind) {
        case host::Ending::Kind::exited:
            return "exit status " + std::to_string(ending.number);
        case host::Ending::Kind::killed:
            return "killed by signal " + host::signal_name(ending.number);
        case host::Ending::Kind::not_started:
            break;
    }
    return "could not be started";
}

void set_dry_run(bool dry) {
    state.dry = dry;
}

bool dry_run() {
    return state.dry;
}

void set_family(const Family* family) {
    state.family = family;
}

int run(const Command& command) {
    if (command.words.empty()) return 0;
    if (!lock_free(command.lock)) {
        state.last_ending = locked_ending;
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
            return state.dry ? show(as_root) : start_remembered(as_root).status();
        }
        if (state.dry) {
            if (!state.said_sudo_missing) {
                host::say(
                    "sudo is not installed: a real run could not start the commands "
                    "through sudo; " +
                    sudo_hint());
                state.said_sudo_missing = true;
            }
            return show(command);
        }
        host::report_error("cannot run sudo: command not found; " + sudo_hint());
        return remember_not_started(command);
    }
    if (state.dry) return show(command);
    auto ending = start_remembered(command);
    // The password was given (or cached): keep it so for the rest of the run.
    if (ending.succeeded() && uses_sudo(command) && !host::running_as_root()) {
        host::keep_sudo_fresh();
    }
    return ending.status();
}

const std::string& last_ending() {
    return state.last_ending;
}

std::string enter_folder(const std::string& folder) {
    if (!state.dry) return host::enter_own_folder(folder);
    host::say("would enter: " + shown_text(program({folder})));
    return "";
}

void say_in_dry_run(std::string_view line) {
    if (state.dry) host::say(line);
}

ActionReport::~ActionReport() {
    for (const auto& note : state.notes)
        host::say(state.dry ? note.after_dry_run : note.after_run);
    state.notes.clear();
    for (const auto& line : state.failures)
        host::say(line);
    state.failures.clear();
}

host::Captured capture(const Command& command) {
    if (command.words.empty()) return {};
    if (command.shell || uses_sudo(command)) {
        throw Failure("internal error: a query runs as the person and without a shell: " +
                      shown_text(command));
    }
    if (state.dry) {
        // Shown like every other command; what it would print is unknown.
        host::say("would run: " + shown_text(command));
        return {};
    }
    std::vector<std::string> arguments(command.words.begin() + 1, command.words.end());
    auto began = Clock::now();
    auto captured = host::capture_args(command.words.front(), arguments, command.environment);
    log_line({shell_text(command), describe(captured.ending), duration_text(Clock::now() - began)});
    return captured;
}

void say_summary(const std::vector<std::string>& lines) {
    state.summarized = true;
    for (const auto& line : lines) {
        host::say(line);
        log_line({line});
    }
}

void report_summary() {
    if (state.summarized || state.started == 0) return;
    say_summary({run_summary(state.started, state.failed, state.took)});
}

}  // namespace actions
