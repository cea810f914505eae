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

namespace harness {
namespace {

using clock = std::chrono::steady_clock;

int status_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// The argument vector and environment as execve takes them, made before the
// fork so that the child allocates nothing.
class Prepared {
  public:
    explicit Prepared(const Command& command)
        : command_(command), argv_words_(command.argv), env_words_(command.environment) {
        if (argv_words_.empty()) argv_words_.push_back(command.program);
        for (auto& word : argv_words_)
            argv_.push_back(word.data());
        argv_.push_back(nullptr);
        for (auto& word : env_words_)
            envp_.push_back(word.data());
        envp_.push_back(nullptr);
    }

    // In the child: becomes the program, or tells `report_fd` which step
    // failed and ends.
    [[noreturn]] void become(int report_fd) const {
        signal(SIGPIPE, SIG_DFL);
        const char* folder = command_.folder.empty() ? nullptr : command_.folder.c_str();
        if (!command_.chroot_folder.empty()) {
            if (chroot(command_.chroot_folder.c_str()) != 0)
                fail(report_fd, StartFailure::Step::chroot);
            if (folder == nullptr) folder = "/";
        }
        if (folder != nullptr && chdir(folder) != 0) fail(report_fd, StartFailure::Step::chdir);
        if (command_.identity &&
            (setgroups(0, nullptr) != 0 || setgid(command_.identity->second) != 0 ||
             setuid(command_.identity->first) != 0)) {
            fail(report_fd, StartFailure::Step::identity);
        }
        if (command_.umask) umask(*command_.umask);
        for (int signal_number : command_.ignored_signals)
            signal(signal_number, SIG_IGN);
        execve(command_.program.c_str(), argv_.data(), envp_.data());
        fail(report_fd, StartFailure::Step::exec);
    }

  private:
    [[noreturn]] static void fail(int report_fd, StartFailure::Step step) {
        StartFailure failure{step, errno};
        (void)!write(report_fd, &failure, sizeof failure);
        _exit(step == StartFailure::Step::exec ? 127 : 126);
    }

    const Command& command_;
    std::vector<std::string> argv_words_;
    std::vector<std::string> env_words_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

void make_pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// Appends what `fd` has to `text`; false at its end.
bool read_some(int fd, std::string& text) {
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

StartFailure read_report(int fd) {
    StartFailure failure;
    if (read(fd, &failure, sizeof failure) != static_cast<ssize_t>(sizeof failure)) return {};
    return failure;
}

int milliseconds_until(clock::time_point deadline, int at_most) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, at_most));
}

// Kills the child's whole group and reaps it.
int kill_and_reap(pid_t child) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    return wait_status;
}

// Ignores SIGPIPE while the parent writes to a child that may have stopped
// reading, and puts back what was there before.
class NoSigpipe {
  public:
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
Outcome run_piped(const std::function<int()>& body, std::string_view input, Timeout timeout,
                  const std::string& what) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    make_pipe(in_pipe);
    make_pipe(out_pipe);
    make_pipe(err_pipe);
    // Whatever the test has buffered would otherwise be written twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    auto deadline = clock::now() + timeout;
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        setpgid(0, 0);
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        // A body that is not replaced by a program must not hold its own
        // input open, or it never sees the end of it.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        signal(SIGPIPE, SIG_DFL);
        int status = 125;
        try {
            status = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        _exit(status);
    }
    setpgid(child, child);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    NoSigpipe no_sigpipe;
    Outcome outcome;
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    // A write larger than the room in the pipe would otherwise wait for a
    // child that is itself waiting for its output to be read.
    fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    }
    struct Stream {
        int fd;
        std::string* text;
    } streams[] = {{out_pipe[0], &outcome.out}, {err_pipe[0], &outcome.err}};
    int open_streams = 2;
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
        if (poll(fds, count, wait_ms) <= 0) continue;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                ssize_t put = write(in_fd, input.data() + written, input.size() - written);
                if (put > 0) written += static_cast<std::size_t>(put);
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
    outcome.status = status_of(wait_status);
    if (WIFSIGNALED(wait_status)) outcome.signal = WTERMSIG(wait_status);
    return outcome;
}

void close_on_exec(int fd) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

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
            return "started";
    }
    return std::string(step) + ": " + std::strerror(failure.error);
}

Outcome run_forked(const std::function<int()>& body, std::string_view input, Timeout timeout) {
    return run_piped(body, input, timeout, "a forked child");
}

Outcome run_process(const Command& command, std::string_view input, Timeout timeout) {
    Prepared prepared(command);
    int report[2];
    make_pipe(report);
    auto outcome = run_piped(
        [&]() -> int {
            close(report[0]);
            prepared.become(report[1]);
        },
        input, timeout, command.program);
    close(report[1]);
    outcome.start = read_report(report[0]);
    close(report[0]);
    return outcome;
}

pid_t start_background(const Command& command) {
    Prepared prepared(command);
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) throw std::runtime_error("cannot open /dev/null");
    int report[2];
    make_pipe(report);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(null_fd, fd);
        prepared.become(report[1]);
    }
    close(null_fd);
    close(report[1]);
    close(report[0]);
    return child;
}

TerminalProcess::TerminalProcess(const Command& command, unsigned short rows,
                                 unsigned short columns) {
    Prepared prepared(command);
    struct winsize size {};
    size.ws_row = rows;
    size.ws_col = columns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty failed");
    }
    // Other children of the test must not hold the terminal open.
    close_on_exec(master_);
    close_on_exec(slave_);
    tcgetattr(slave_, &modes_before_);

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
        signal(SIGTTOU, SIG_IGN);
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
    close(pid_pipe[1]);
    close(report[1]);
    report_ = report[0];
    if (read(pid_pipe[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
    close(pid_pipe[0]);
}

TerminalProcess::~TerminalProcess() {
    if (parent_ > 0 && !exited_) {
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
        auto found = output_.find(text, seen_);
        if (found != std::string::npos) {
            seen_ = found + text.size();
            return true;
        }
        if (clock::now() > deadline || !pump(50)) return false;
    }
}

void TerminalProcess::send(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("writing to the terminal failed");
    }
}

void TerminalProcess::signal_program(int signal_number) const {
    kill(program_, signal_number);
}

void TerminalProcess::resize(unsigned short rows, unsigned short columns) const {
    struct winsize size {};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);
}

bool TerminalProcess::wait_stopped(Timeout timeout) {
    auto deadline = clock::now() + timeout;
    while (clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
        std::string pid, name, state;
        stat >> pid >> name >> state;
        if (state == "T") {
            drain();
            return true;
        }
        pump(20);
    }
    return false;
}

int TerminalProcess::wait_exit(Timeout timeout) {
    auto deadline = clock::now() + timeout;
    while (clock::now() < deadline) {
        int status = 0;
        if (waitpid(parent_, &status, WNOHANG) == parent_) {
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
    if (ready <= 0) return ready == 0 && !exited_;
    return read_some(master_, output_);
}

}  // namespace harness
