#pragma once

// The pieces that every way of starting a child shares: the prepared
// argument vector and the child's own steps, pipes, reads and waits. Only
// for the runner's own files.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "process.h"

namespace harness::child {

using clock = std::chrono::steady_clock;

inline int status_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// The argument vector and environment as execve takes them, made before the
// fork so that the child allocates nothing.
class Prepared {
  public:
    explicit Prepared(const Invocation& command)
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
            (setgroups(0, nullptr) != 0 || setgid(command_.identity->gid) != 0 ||
             setuid(command_.identity->uid) != 0)) {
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

    const Invocation& command_;
    std::vector<std::string> argv_words_;
    std::vector<std::string> env_words_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

inline void make_pipe(int fds[2]) {
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// Appends what `fd` has to `text`; false at its end.
inline bool read_some(int fd, std::string& text) {
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (got <= 0) return false;
    text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

inline StartFailure read_report(int fd) {
    StartFailure failure;
    if (read(fd, &failure, sizeof failure) != static_cast<ssize_t>(sizeof failure)) return {};
    return failure;
}

inline int milliseconds_until(clock::time_point deadline, int at_most) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    return static_cast<int>(std::clamp<long long>(left.count(), 0, at_most));
}

// Kills the child's whole group and reaps it.
inline int kill_and_reap(pid_t child) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    return wait_status;
}

inline void close_on_exec(int fd) {
    fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace harness::child
