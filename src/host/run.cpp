#include "host/run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "host/descriptor.h"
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

Ending ending_of(int wait_status) {
    auto end = decode_wait_status(wait_status);
    if (end.signal != 0) return {Ending::Kind::killed, end.signal};
    return {Ending::Kind::exited, end.status};
}

constexpr Ending not_started{Ending::Kind::not_started, 0};

// Reads `fd` to its end into `text`; false when it holds more than
// largest_output bytes.
bool read_all(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        if (text.size() + static_cast<std::size_t>(got) > largest_output) return false;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string_view name_of(std::string_view word) {
    return word.substr(0, word.find('='));
}

// The tool's environment with `changes` made to it, as the words a child gets.
std::vector<std::string> changed_environment(const std::vector<std::string>& changes) {
    std::vector<std::string> words;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view word(*entry);
        bool changed = false;
        for (const auto& change : changes)
            if (name_of(change) == name_of(word)) changed = true;
        if (!changed) words.emplace_back(word);
    }
    for (const auto& change : changes)
        if (change.find('=') != std::string::npos) words.push_back(change);
    return words;
}

std::vector<char*> pointers_to(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (const auto& word : words)
        pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the program and waits for it. With `output` set, its standard output
// goes there and its input comes from /dev/null.
Ending spawn_and_wait(const std::string& path, const std::string& shown_name,
                      const std::vector<std::string>& argv_words,
                      const std::vector<std::string>& environment, std::string* output = nullptr) {
    flush_output();
    note_command_ran();

    auto argv = pointers_to(argv_words);
    std::vector<std::string> environment_words;
    if (!environment.empty()) environment_words = changed_environment(environment);
    auto envp = pointers_to(environment_words);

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

    Descriptor read_end;
    Descriptor write_end;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            posix_spawnattr_destroy(&attributes);
            posix_spawn_file_actions_destroy(&actions);
            throw Failure("cannot run " + shown_name + ": " + std::strerror(errno));
        }
        read_end = Descriptor(ends[0]);
        write_end = Descriptor(ends[1]);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, write_end.get(), 1);
    }

    pid_t child = 0;
    int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(),
                            environment.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        report_error("cannot run " + shown_name + ": " + std::strerror(error));
        return not_started;
    }

    bool whole = true;
    if (output != nullptr) {
        write_end = Descriptor();
        whole = read_all(read_end.get(), *output);
        // A program still writing past the limit ends on a broken pipe.
        read_end = Descriptor();
    }

    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) return {Ending::Kind::exited, 1};
    }
    if (!whole) {
        throw Failure("cannot run " + shown_name + ": its output is larger than " +
                      std::to_string(largest_output >> 20) + " MiB");
    }
    return ending_of(wait_status);
}

// Where PATH finds `program`; nothing, said in one line, when it does not.
std::optional<std::string> path_or_report(const std::string& program) {
    auto path = find_program(program);
    if (!path) report_error("cannot run " + program + ": command not found");
    return path;
}

std::vector<std::string> argv_of(const std::string& program,
                                 const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

}  // namespace

int Ending::status() const {
    switch (kind) {
        case Kind::exited:
            return number;
        case Kind::killed:
            return 128 + number;
        case Kind::not_started:
            break;
    }
    return static_cast<int>(ExitStatus::not_started);
}

std::string signal_name(int signal_number) {
    static constexpr std::pair<int, const char*> names[] = {
        {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGILL, "SIGILL"},
        {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},
        {SIGKILL, "SIGKILL"}, {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
        {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"},
        {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"},
    };
    for (auto [number, name] : names)
        if (number == signal_number) return name;
    return "signal " + std::to_string(signal_number);
}

Ending run_shell(const std::string& line, const std::vector<std::string>& environment) {
    return spawn_and_wait("/bin/sh", "/bin/sh", {"sh", "-c", line}, environment);
}

Ending run_args(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment) {
    auto path = path_or_report(program);
    if (!path) return not_started;
    return spawn_and_wait(*path, program, argv_of(program, arguments), environment);
}

Captured capture_args(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment) {
    Captured captured;
    auto path = path_or_report(program);
    if (!path) {
        captured.status = not_started.status();
        return captured;
    }
    captured.status =
        spawn_and_wait(*path, program, argv_of(program, arguments), environment, &captured.out)
            .status();
    return captured;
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
    Descriptor folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        if (errno == ELOOP || errno == ENOTDIR) {
            struct stat link {};
            bool is_link = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
            return is_link ? "is a symbolic link" : "is not a folder";
        }
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(errno));
    }
    struct stat info {};
    if (fstat(folder.get(), &info) != 0) {
        return std::string("cannot be checked: ") + std::strerror(errno);
    }
    if (info.st_uid != geteuid()) return "is owned by another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "may be changed by other users";
    if (fchdir(folder.get()) != 0) {
        throw Failure("cannot enter the folder " + path + ": " + std::strerror(errno));
    }
    return "";
}

}  // namespace host
