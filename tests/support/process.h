#pragma once

// The one way the tests start a child process: a program with an exact
// argument vector and environment, in a working folder (and, if asked, under
// chroot), its standard input from a string or a pseudo-terminal. Every wait
// has a deadline, so that a child that hangs fails its test instead of
// holding up the whole suite; each child runs in a process group of its own,
// so that an interrupt it sends to its group never reaches the test.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

using Timeout = std::chrono::milliseconds;
inline constexpr Timeout default_timeout = std::chrono::seconds(30);

struct Identity {
    uid_t uid;
    gid_t gid;
};

// The user "nobody", for runs that must not have root's powers.
Identity nobody();

struct Invocation {
    std::string program;                   // the file run
    std::vector<std::string> argv;         // argv[0] included, as a shell would set it
    std::vector<std::string> environment;  // "NAME=value"; nothing else is passed
    std::string folder;                    // the working folder; empty: the test's own
    std::string chroot_folder;             // when set, the process runs with this as "/"
    // Set in the child before it becomes the program:
    std::optional<mode_t> umask = std::nullopt;       // else the test's own
    std::optional<Identity> identity = std::nullopt;  // dropping needs root
    std::vector<int> ignored_signals = {};            // SIG_IGN from the start
};

// A step of starting the program that failed in the child, with its errno.
struct StartFailure {
    enum class Step { none, chroot, chdir, identity, exec } step = Step::none;
    int error = 0;
};
std::string describe(const StartFailure& failure);  // "chroot: Operation not permitted"

struct Finished {
    int status = -1;  // exit status, or 128 + signal
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
    StartFailure start;      // the child could not become the program
    bool timed_out = false;  // killed at the deadline; the test has failed already
};

// Standard input reads `input` and then its end; standard output and error
// are collected apart. Status 126 when the chroot or the change of folder
// failed, 127 when the program could not be run.
Finished run_process(const Invocation& command, std::string_view input = "",
                     Timeout timeout = default_timeout);

// Starts the program with /dev/null for its input and outputs and returns its
// process ID at once: the caller waits for it (or kills it).
pid_t start_background(const Invocation& command);

// The same plumbing around a function of the test program itself, called in a
// forked child that ends with its return value (125 if it throws).
Finished run_forked(const std::function<int()>& body, std::string_view input = "",
                    Timeout timeout = default_timeout);

// The program on a pseudo-terminal of its own, run the way a shell runs a job:
// in its own process group, made the terminal's foreground group, under a
// small parent that waits for it, so that Ctrl-Z really stops it. The
// terminal's output is collected as the waits read it.
class TerminalProcess {
  public:
    // `typed_first` is in the terminal's input before the program starts, as
    // keys typed while the shell still ran something else.
    TerminalProcess(const Invocation& command, unsigned short rows, unsigned short columns,
                    std::string_view typed_first = {});
    ~TerminalProcess();  // kills whatever is still running
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    // Reads until `text` shows up in what was written since the last match.
    bool wait_for(std::string_view text, Timeout timeout = std::chrono::seconds(10));
    void send(std::string_view bytes);
    // To the program itself, not to its parent.
    void signal_program(int signal_number) const;
    // The kernel tells the foreground group with SIGWINCH, as for a real window.
    void resize(unsigned short rows, unsigned short columns) const;
    bool wait_stopped(Timeout timeout = std::chrono::seconds(10));
    // The program's exit status (128 + signal when a signal ended it), or -1
    // when it has not ended in time.
    int wait_exit(Timeout timeout = std::chrono::seconds(10));

    struct termios modes() const;  // the terminal's modes now
    const struct termios& modes_before() const { return modes_before_; }
    const std::string& output() const { return output_; }

  private:
    bool pump(int timeout_ms);
    void drain();

    int master_ = -1;
    int slave_ = -1;
    int report_ = -1;
    pid_t parent_ = -1;
    pid_t program_ = -1;
    bool exited_ = false;
    struct termios modes_before_ {};
    std::string output_;
    std::size_t seen_ = 0;
};

}  // namespace harness
