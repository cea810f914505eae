#include "host/run.h"

#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/failure.h"
#include "host/input.h"
#include "host/output.h"
#include "host/probe.h"
#include "host/wait_status.h"

extern char** environ;

namespace host {
namespace {

// Which of SIGINT and SIGQUIT the tool's parent handed down ignored.
bool interrupt_ignored = false;
bool quit_ignored = false;

bool ignored(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Ignores the terminal's interrupt and quit keys for as long as it lives and
// blocks SIGCHLD, as system() does, so that only the child answers them.
class ForegroundWait {
  public:
    ForegroundWait() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &saved_int_);
        sigaction(SIGQUIT, &ignore, &saved_quit_);
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        sigprocmask(SIG_BLOCK, &child, &saved_mask_);
    }
    ~ForegroundWait() {
        sigaction(SIGINT, &saved_int_, nullptr);
        sigaction(SIGQUIT, &saved_quit_, nullptr);
        sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    }
    ForegroundWait(const ForegroundWait&) = delete;
    ForegroundWait& operator=(const ForegroundWait&) = delete;

    const sigset_t& saved_mask() const { return saved_mask_; }

  private:
    struct sigaction saved_int_ {};
    struct sigaction saved_quit_ {};
    sigset_t saved_mask_{};
};

int spawn_and_wait(const std::string& path, const std::string& shown_name,
                   const std::vector<std::string>& argv_words) {
    flush_output();
    note_command_ran();

    std::vector<char*> argv;
    argv.reserve(argv_words.size() + 1);
    for (const auto& word : argv_words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    ForegroundWait wait_guard;

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The command gets the interrupt and quit signals as the tool got them.
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!interrupt_ignored) sigaddset(&defaults, SIGINT);
    if (!quit_ignored) sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &wait_guard.saved_mask());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t child = 0;
    int error = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        report_error("cannot run " + shown_name + ": " + std::strerror(error));
        return static_cast<int>(ExitStatus::not_started);
    }

    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    return decode_wait_status(wait_status).status;
}

}  // namespace

int run_shell(const std::string& line) {
    return spawn_and_wait("/bin/sh", "/bin/sh", {"sh", "-c", line});
}

int run_args(const std::string& program, const std::vector<std::string>& arguments) {
    auto path = find_program(program);
    if (!path) {
        report_error("cannot run " + program + ": command not found");
        return static_cast<int>(ExitStatus::not_started);
    }
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return spawn_and_wait(*path, program, words);
}

void take_inherited_signals() {
    interrupt_ignored = ignored(SIGINT);
    quit_ignored = ignored(SIGQUIT);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGCHLD, &fallback, nullptr);
}

std::string enter_own_folder(const std::string& path) {
    // Opened without following a link and checked through the same
    // descriptor that is entered, so nothing can be swapped in between.
    int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            struct stat link {};
            bool is_link = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
            return is_link ? "is a symbolic link" : "is not a folder";
        }
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    std::string refusal;
    if (fstat(folder, &info) != 0) {
        refusal = std::string("cannot be checked: ") + std::strerror(errno);
    } else if (info.st_uid != geteuid()) {
        refusal = "is owned by another user";
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        refusal = "may be changed by other users";
    } else if (fchdir(folder) != 0) {
        int error = errno;
        close(folder);
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(error));
    }
    close(folder);
    return refusal;
}

}  // namespace host
