#pragma once

#include <string>

namespace host {

// How a child ended: its exit status, the signal that killed it, or never
// started at all. A death by SIGINT and an exit status of 130 are told apart.
struct Ending {
    enum class Kind { exited, killed, not_started };
    Kind kind = Kind::exited;
    int number = 0;  // the exit status, or the signal's number

    // As a shell reports it: the exit status, 128 plus the signal, or 127.
    int status() const;
    bool succeeded() const { return kind == Kind::exited && number == 0; }
};

// The ending that waitpid() reported as `wait_status`.
Ending ending_of(int wait_status);

// How a child ended, in the words of every line that says so (the failure
// report, the log, a failed query): "exit status 100", "killed by signal
// SIGINT", "could not be started".
std::string ending_text(const Ending& ending);

// The conventional name of a signal ("SIGINT"), or "signal N" for one
// without a name here.
std::string signal_name(int signal_number);

}  // namespace host
