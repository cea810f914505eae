#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// How a command ended: its exit status, the signal that killed it, or never
// started at all. A death by SIGINT and an exit status of 130 are told apart.
struct Ending {
    enum class Kind { exited, killed, not_started };
    Kind kind = Kind::exited;
    int number = 0;  // the exit status, or the signal's number

    // As a shell reports it: the exit status, 128 plus the signal, or 127.
    int status() const;
    bool succeeded() const { return kind == Kind::exited && number == 0; }
};

// The conventional name of a signal ("SIGINT"), or "signal N" for one
// without a name here.
std::string signal_name(int signal_number);

// Both run a command in the foreground with the tool's own terminal and wait
// for it, the way system() does: while it runs, Ctrl-C and Ctrl-\ reach the
// command and the tool ignores them.
//
// `environment` changes the command's environment only, never the tool's:
// each "NAME=value" word sets NAME, each bare "NAME" removes it.

// A command line the tool holds whole, run through /bin/sh -c. Never give it
// text from a catalogue or the command line.
Ending run_shell(const std::string& line, const std::vector<std::string>& environment = {});

// A program found through PATH, with exactly these arguments and no shell.
Ending run_args(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {});

// What a query printed and how it ended.
struct Captured {
    int status = 0;   // as run_args gives it
    std::string out;  // its standard output, whole
};

// A program found through PATH, with exactly these arguments and no shell,
// that only reads: its standard output is collected (a Failure naming it past
// largest_output bytes), its input is /dev/null, its standard error is the
// tool's, so that its own complaints reach the person. `environment` as for
// run_args.
Captured capture_args(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {});
inline constexpr std::size_t largest_output = std::size_t{64} << 20;

// Called first thing at start-up. A parent may hand down SIGCHLD ignored,
// which would leave no child to wait for and turn every status into a
// failure: it is set back to its default. SIGINT and SIGQUIT are noted as
// they came, so that commands get them the same way: ignored where the tool
// was started with them ignored (in the background, say), default otherwise.
void take_inherited_signals();

// Makes `path`, a folder of the working folder, the tool's working folder for
// the rest of the run, but only a folder the user owns that nobody else may
// change: what is built there runs as the user. Empty on success, else why
// not, as words to follow the folder's name ("is owned by another user"). A
// folder that cannot be entered at all is a Failure that names it.
std::string enter_own_folder(const std::string& path);

}  // namespace host
