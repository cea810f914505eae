/*
 * Runs a child with pipes on its three standard streams and collects its output and ending under
 * one deadline. run_piped does the forking, feeding, draining and reaping; run_forked gives it a
 * plain function, and run_process a body that turns the child into a program, with an extra pipe
 * on which a failed start is reported. start_background stands apart: it connects the child to
 * /dev/null and leaves the waiting to its caller. What needs preparing for a program is prepared
 * before the fork.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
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
namespace {

using namespace child;

// Ignores SIGPIPE while the parent writes to a child that may have stopped
// reading, and puts back what was there before.
class NoSigpipe {
  public:
    // With the signal ignored, a write to a pipe that nobody reads fails with an error that the
    // feeding loop can handle, instead of ending the test program. The setting holds for the whole
    // process, hence the restore in the destructor, which also runs when an exception leaves the
    // scope.
    NoSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &before_);
    }
    ~NoSigpipe() { sigaction(SIGPIPE, &before_, nullptr); }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

  private:
    struct sigaction before_ {};
};

// Forks `body` with pipes for its standard input, output and error; feeds the
// input while draining both outputs, so that neither side blocks.
Finished run_piped(const std::function<int()>& body, std::string_view input, Timeout timeout,
                   const std::string& what) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    make_pipe(in_pipe);
    make_pipe(out_pipe);
    make_pipe(err_pipe);
    // Whatever the test has buffered would otherwise be written twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Taken once, before the fork: feeding, draining and reaping share this one limit rather than
    // getting a full timeout each.
    auto deadline = clock::now() + timeout;
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Parent and child both set the group, since either may run first after the fork.
        // Whichever comes first, the group exists before that side goes on.
        setpgid(0, 0);
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        // A body that is not replaced by a program must not hold its own
        // input open, or it never sees the end of it.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        // A program started from here should meet the usual SIGPIPE behaviour, whatever the test
        // program had set: an ignored signal would stay ignored across exec.
        signal(SIGPIPE, SIG_DFL);
        int status = 125;
        try {
            status = body();
        } catch (...) {
        }
        // _exit skips the flushing of stdio buffers, so it is done here. It also skips exit
        // handlers and static destructors, which belong to the test program this child is a copy
        // of.
        std::fflush(nullptr);
        _exit(status);
    }
    setpgid(child, child);
    // The parent must give up the child's ends: while it held a write end of an output pipe
    // itself, reading would not come to an end, and while it held the input's read end, writing
    // would not fail once the child is gone.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    NoSigpipe no_sigpipe;
    Finished outcome;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    // A write larger than the room in the pipe would otherwise wait for a
    // child that is itself waiting for its output to be read.
    fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    // Closing at once gives the child its end of input; the loop below closes only after a write.
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    struct Stream {
        int fd;
        std::string* text;
    } streams[] = {{out_pipe[0], &outcome.out}, {err_pipe[0], &outcome.err}};
    int open_streams = 2;
    // The end of both outputs ends the loop, not the end of the child. A grandchild that inherited
    // them keeps it going, until the deadline at the latest.
    while (open_streams > 0 && !outcome.timed_out) {
        pollfd fds[3];
        int count = 0;
        for (auto& stream : streams) {
            if (stream.fd >= 0) fds[count++] = {stream.fd, POLLIN, 0};
        }
        if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
        int wait_ms = milliseconds_until(deadline, 1000);
        if (wait_ms == 0) {
            outcome.timed_out = true;
            break;
        }
        // Covers both a wait that ran out and one cut short by a signal; the next round checks the
        // deadline again.
        if (poll(fds, count, wait_ms) <= 0) continue;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                ssize_t put = write(in_fd, input.data() + written, input.size() - written);
                if (put > 0) written += static_cast<std::size_t>(put);
                // A full pipe or an interrupted write is tried again later. Another error, such as
                // EPIPE from a child that stopped reading, ends the feeding without failing the
                // run. Once everything is written, closing is what shows the child its end of
                // input.
                if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            for (auto& stream : streams) {
                if (stream.fd != fds[i].fd) continue;
                if (!read_some(stream.fd, *stream.text)) {
                    close(stream.fd);
                    stream.fd = -1;
                    --open_streams;
                }
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    for (auto& stream : streams) {
        if (stream.fd >= 0) close(stream.fd);
    }

    // Both outputs are closed; the child may still be on its way out.
    int wait_status = 0;
    // A child may close its outputs and still run on, so a blocking wait could outlast the
    // deadline. Asking without blocking, with a millisecond's pause, keeps the limit in force.
    while (!outcome.timed_out) {
        pid_t reaped = waitpid(child, &wait_status, WNOHANG);
        if (reaped == child) break;
        if (reaped < 0 && errno != EINTR) break;
        if (milliseconds_until(deadline, 1) == 0) {
            outcome.timed_out = true;
            break;
        }
        usleep(1000);
    }
    if (outcome.timed_out) {
        wait_status = kill_and_reap(child);
        ADD_FAILURE() << what << " did not end within " << timeout.count()
                      << " ms and was killed; its output so far:\n"
                      << outcome.out << outcome.err;
    }
    // A child ended by SIGTERM (15) gets status 143 and signal 15; one that exits with 3 gets
    // status 3 and keeps signal 0.
    outcome.status = status_of(wait_status);
    if (WIFSIGNALED(wait_status)) outcome.signal = WTERMSIG(wait_status);
    return outcome;
}

}  // namespace

Identity nobody() {
    // getpwnam returns storage that a later lookup may overwrite, so the two IDs are copied out at
    // once.
    const passwd* entry = getpwnam("nobody");
    if (entry == nullptr) throw std::runtime_error("no user nobody");
    return {entry->pw_uid, entry->pw_gid};
}

std::string describe(const StartFailure& failure) {
    const char* step = "nothing";
    switch (failure.step) {
        case StartFailure::Step::chroot:
            step = "chroot";
            break;
        case StartFailure::Step::chdir:
            step = "chdir";
            break;
        case StartFailure::Step::identity:
            step = "setuid";
            break;
        case StartFailure::Step::exec:
            step = "execve";
            break;
        case StartFailure::Step::none:
            // Returned directly, as there is no failed step whose errno could be added.
            return "started";
    }
    return std::string(step) + ": " + std::strerror(failure.error);
}

// The body works on a copy of the test's memory: changes it makes to captured variables do not
// reach the test. Only its output and its status come back.
Finished run_forked(const std::function<int()>& body, std::string_view input, Timeout timeout) {
    return run_piped(body, input, timeout, "a forked child");
}

Finished run_process(const Invocation& command, std::string_view input, Timeout timeout) {
    Prepared prepared(command);
    int report[2];
    make_pipe(report);
    auto outcome = run_piped(
        [&]() -> int {
            close(report[0]);
            // become must not return, since this body has no status to give back after it.
            prepared.become(report[1]);
        },
        input, timeout, command.program);
    // The parent's own write end has to go before the report is read, or the pipe would have no
    // end while it is empty. By now run_piped has waited for the child, so a report it made is
    // already in the pipe.
    close(report[1]);
    outcome.start = read_report(report[0]);
    close(report[0]);
    return outcome;
}

pid_t start_background(const Invocation& command) {
    Prepared prepared(command);
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) throw std::runtime_error("cannot open /dev/null");
    int report[2];
    make_pipe(report);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The copies dup2 makes do not carry close-on-exec, so they outlive the exec while null_fd
        // itself is closed by it.
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(null_fd, fd);
        prepared.become(report[1]);
    }
    close(null_fd);
    close(report[1]);
    // Nothing is read from the report here: a program that could not be started shows only in how
    // the child ends, which the caller learns by waiting for it.
    close(report[0]);
    return child;
}

}  // namespace harness
