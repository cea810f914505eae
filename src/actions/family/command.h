#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/run.h"

// One command the tool starts: a program with its argument words, or, only
// where a shell is needed (`&&`, `$(...)`), a fixed line for /bin/sh -c. A
// fixed line never holds text from a catalogue or the command line.
namespace actions {

// The file a package tool locks while it works. With `owner` set, the file's
// presence is the lock, held by whichever process has it open, and left behind
// by an `owner` run that was cut short; otherwise a record lock (fcntl) on it,
// whose holder the kernel names. No path: no lock.
struct PackageLock {
    std::string_view path;
    std::string_view owner;

    bool operator==(const PackageLock&) const = default;
};

// A line said once at the end of an action whose commands ran, and its words
// for a dry run, where they did not.
struct AfterNote {
    std::string_view after_run;
    std::string_view after_dry_run;

    bool operator==(const AfterNote&) const = default;
};

struct Command {
    std::vector<std::string> words{};  // the program, then its arguments
    bool shell = false;                // true: words holds one fixed line
    // Changes to the command's own environment: "NAME=value" sets NAME, a
    // bare "NAME" removes it. Not part of shell_text.
    std::vector<std::string> environment{};
    // Texts the program reads from descriptors it inherits (a shipped script
    // and what it sources), named after the words in shell_text.
    std::vector<host::HandedText> handed{};
    // A script that knows SETUP_DRY_RUN=1: in a dry run it still runs, only
    // reading and showing what it would change.
    bool previews = false;
    // What the runner does around the command: waits while its package
    // tool's lock is held (and does not start it where the lock is stale),
    // and says the note at the end of the action.
    PackageLock lock{};
    AfterNote note{};
    // A script that may run sudo itself: sudo is asked for before it starts
    // and kept fresh while it runs.
    bool calls_sudo = false;

    bool operator==(const Command&) const = default;
};

// A program and its arguments: {"sudo", "apt", "install", "-y", "git"}.
Command program(std::vector<std::string> words);

// A program whose output is read by its words, which package tools
// translate: run with LC_ALL=C.
Command program_in_c_locale(std::vector<std::string> words);

// A fixed line for /bin/sh -c.
Command shell_line(std::string line);

// `command` with `words` appended (a program's arguments only).
Command with_words(Command command, const std::vector<std::string>& words);

// Whether the command runs through sudo: its program is sudo, or its fixed
// line starts with it.
bool uses_sudo(const Command& command);

// The same command without the sudo word(s): for root on a machine without
// sudo, where the command is already privileged.
Command without_sudo(Command command);

// The command as a shell would read it: each word quoted where a shell needs
// it, so that it can be copied and pasted; a fixed line as it stands. Texts
// handed on descriptors are named in a comment after it.
std::string shell_text(const Command& command);

}  // namespace actions
