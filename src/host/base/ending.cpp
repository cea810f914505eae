/*
 * Turns the raw status of a waited-for child into an Ending, and an Ending into a shell-style
 * number or a phrase for messages. The kind says how to read the number, so both conversions
 * switch on it first. A wait status cannot yield not_started: whoever fails to start the child has
 * to set that kind.
 */
#include "host/base/ending.h"

#include <signal.h>
#include <sys/wait.h>

#include <utility>

namespace host {

int Ending::status() const {
    switch (kind) {
        case Kind::exited:
            return number;
        case Kind::killed:
            // SIGINT is 2 on Linux, so a death by it gives 130, the same as a plain exit status of
            // 130; only the kind still tells them apart.
            return 128 + number;
        case Kind::not_started:
            break;
    }
    return 127;
}

Ending ending_of(int wait_status) {
    if (WIFSIGNALED(wait_status)) return {Ending::Kind::killed, WTERMSIG(wait_status)};
    if (WIFEXITED(wait_status)) return {Ending::Kind::exited, WEXITSTATUS(wait_status)};
    // Stopped or continued: not an ending, and never asked for.
    return {Ending::Kind::exited, 1};
}

std::string ending_text(const Ending& ending) {
    switch (ending.kind) {
        case Ending::Kind::exited:
            return "exit status " + std::to_string(ending.number);
        case Ending::Kind::killed:
            return "killed by signal " + signal_name(ending.number);
        case Ending::Kind::not_started:
            break;
    }
    return "could not be started";
}

std::string signal_name(int signal_number) {
    static constexpr std::pair<int, const char*> names[] = {
        {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
        {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
        {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
        {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"},
        {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"},
    };
    // Matched by the system's own constants, since some signal numbers differ between platforms.
    for (auto [number, name] : names)
        if (number == signal_number) return name;
    return "signal " + std::to_string(signal_number);
}

}  // namespace host
