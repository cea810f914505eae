/*
 * Runs a program on a pseudo-terminal so that a test can type to it, watch its output, resize its
 * window and collect its exit status. The constructor forks twice: a middle process leads the
 * terminal's session, starts the program in a foreground group of its own and exits with a status
 * made from the program's. Output gathers in output_ whenever the master side is read, and
 * wait_for searches it from seen_ on.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "child.h"

namespace harness {

using namespace child;

TerminalProcess::TerminalProcess(const Invocation& command, unsigned short rows,
                                 unsigned short columns, std::string_view typed_first) {
    Prepared prepared(command);
    struct winsize size {};
    size.ws_row = rows;
    size.ws_col = columns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // Other children of the test must not hold the terminal open.
    close_on_exec(master_);
    // The test keeps the slave side open as well, so the master reports no hang-up when the
    // program ends and modes() still has a terminal to ask.
    close_on_exec(slave_);
    tcgetattr(slave_, &modes_before_);
    if (!typed_first.empty()) send(typed_first);

    int pid_pipe[2], report[2];
    make_pipe(pid_pipe);
    make_pipe(report);
    std::cout.flush();
    std::fflush(nullptr);
    parent_ = fork();
    if (parent_ < 0) throw std::runtime_error("fork failed");
    if (parent_ == 0) {
        close(master_);
        close(pid_pipe[0]);
        close(report[0]);
        if (login_tty(slave_) != 0) _exit(120);
        // Setting the foreground group from the background raises SIGTTOU, which would stop the
        // caller. The program restores the default before it starts, as an ignored signal stays
        // ignored across exec.
        signal(SIGTTOU, SIG_IGN);
        // With a parent in the same session but another group, the program's group is not
        // orphaned; in an orphaned one Ctrl-Z would not stop it.
        pid_t program = fork();
        if (program == 0) {
            // Both sides set the foreground group, so the program never meets
            // its terminal from the background.
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            prepared.become(report[1]);
        }
        setpgid(program, program);
        tcsetpgrp(STDIN_FILENO, program);
        if (write(pid_pipe[1], &program, sizeof program) != sizeof program) _exit(123);
        int status = 0;
        while (waitpid(program, &status, 0) < 0) {
        }
        _exit(status_of(status));
    }
    // Once this write end is closed, a middle process that dies before writing gives end of file
    // below, and program_ becomes -1.
    close(pid_pipe[1]);
    close(report[1]);
    report_ = report[0];
    if (read(pid_pipe[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
    close(pid_pipe[0]);
}

TerminalProcess::~TerminalProcess() {
    if (parent_ > 0 && !exited_) {
        // kill() takes -1 to mean every process it may signal, hence the check.
        if (program_ > 0) kill(program_, SIGKILL);
        kill(parent_, SIGKILL);
        waitpid(parent_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    close(report_);
}

bool TerminalProcess::wait_for(std::string_view text, Timeout timeout) {
    auto deadline = clock::now() + timeout;
    for (;;) {
        // Each match is used up: with "$ a $ " in output_, a first wait for "$ " moves seen_ to 2,
        // and a second finds the one at 4 and moves it to 6.
        auto found = output_.find(text, seen_);
        if (found != std::string::npos) {
            seen_ = found + text.size();
            return true;
        }
        if (clock::now() > deadline || !pump(50)) return false;
    }
}

// A piece at a time, reading what the program writes meanwhile: a long paste
// could otherwise fill the terminal both ways and leave both sides waiting.
void TerminalProcess::send(std::string_view bytes) {
    constexpr std::size_t piece = 512;
    while (!bytes.empty()) {
        pollfd fd{master_, POLLIN | POLLOUT, 0};
        if (poll(&fd, 1, 10000) <= 0 || (fd.revents & (POLLERR | POLLHUP)) != 0) {
            throw std::runtime_error("the terminal takes no more input");
        }
        if ((fd.revents & POLLIN) != 0) {
            read_some(master_, output_);
            continue;
        }
        ssize_t wrote = write(master_, bytes.data(), std::min(piece, bytes.size()));
        if (wrote <= 0) throw std::runtime_error("writing to the terminal failed");
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

void TerminalProcess::signal_program(int signal_number) const {
    kill(program_, signal_number);
}

void TerminalProcess::resize(unsigned short rows, unsigned short columns) const {
    struct winsize size {};
    size.ws_row = rows;
    size.ws_col = columns;
    // A changed size makes the kernel send SIGWINCH to the terminal's foreground group.
    ioctl(master_, TIOCSWINSZ, &size);
}

bool TerminalProcess::wait_stopped(Timeout timeout) {
    auto deadline = clock::now() + timeout;
    while (clock::now() < deadline) {
        // The program is a grandchild, so waitpid cannot tell the test that it stopped; the third
        // field here can, "T" being stopped by a signal.
        std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
        std::string pid, name, state;
        stat >> pid >> name >> state;
        if (state == "T") {
            drain();
            return true;
        }
        // Paces the loop and keeps the terminal from filling up, which would block the program
        // before it stops.
        pump(20);
    }
    return false;
}

int TerminalProcess::wait_exit(Timeout timeout) {
    auto deadline = clock::now() + timeout;
    while (clock::now() < deadline) {
        int status = 0;
        if (waitpid(parent_, &status, WNOHANG) == parent_) {
            // The process is reaped and its ID may be used again, so the destructor must not
            // signal it.
            exited_ = true;
            drain();
            auto failure = read_report(report_);
            if (failure.step != StartFailure::Step::none) {
                ADD_FAILURE() << "could not start the program on the terminal: "
                              << describe(failure);
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        pump(20);
    }
    return -1;
}

struct termios TerminalProcess::modes() const {
    struct termios now {};
    tcgetattr(slave_, &now);
    return now;
}

// Reads whatever the program wrote until it has been quiet for a moment.
void TerminalProcess::drain() {
    pollfd fd{master_, POLLIN, 0};
    while (poll(&fd, 1, 100) > 0) {
        if (!read_some(master_, output_)) return;
    }
}

// Reads what is there within `timeout_ms`; false once nothing more can come.
bool TerminalProcess::pump(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    int ready = poll(&fd, 1, timeout_ms);
    // Silence means "keep waiting" while the program may still run, but the end of output once
    // wait_exit has seen it finish; a failed poll ends the wait too.
    if (ready <= 0) return ready == 0 && !exited_;
    return read_some(master_, output_);
}

}  // namespace harness
