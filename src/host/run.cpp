#include "host/run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "host/base/descriptor.h"
#include "host/base/probe.h"
#include "host/base/signals.h"
#include "host/base/write_all.h"
#include "host/failure.h"
#include "host/input.h"
#include "host/output.h"

extern char** environ;

namespace host {
namespace {

constexpr Ending not_started{Ending::Kind::not_started, 0};

int interrupted_so_far = 0;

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

// The signals, input and output a child starts with, as posix_spawn takes
// them; owns what it fills in.
class SpawnSetup {
  public:
    // The command gets the interrupt and quit signals as the tool got them,
    // and the signal mask from before the wait.
    explicit SpawnSetup(const sigset_t& mask) {
        posix_spawnattr_init(&attributes_);
        sigset_t defaults = command_defaults();
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setsigmask(&attributes_, &mask);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Input from /dev/null, standard output into `fd`.
    void capture_into(int fd) {
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, fd, 1);
    }

    // `fd` on descriptor `number` in the child, where it stays open across
    // exec; `fd` must differ from `number`, or its close-on-exec would stand.
    void hand(int fd, int number) { posix_spawn_file_actions_adddup2(&actions_, fd, number); }

    // 0 once the child runs, else the error.
    int spawn(pid_t& child, const std::string& path, char* const argv[], char* const envp[]) {
        return posix_spawn(&child, path.c_str(), &actions_, &attributes_, argv, envp);
    }

  private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

struct Pipe {
    Descriptor read_end;
    Descriptor write_end;
};

Pipe open_pipe(const std::string& shown_name) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw Failure("cannot run " + shown_name + ": " + std::strerror(errno));
    }
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

// The child's whole output, read once the tool's own copy of the write end
// is closed; false past largest_output bytes.
bool read_output(Pipe pipe, std::string& text) {
    pipe.write_end = Descriptor();
    // A program still writing past the limit ends on a broken pipe once the
    // read end closes on return.
    return read_all(pipe.read_end.get(), text);
}

// `handed`'s text in anonymous memory, on a descriptor above every number a
// text is handed on (so that handing one never closes another) and closed in
// every program the tool starts but through SpawnSetup::hand.
Descriptor memory_holding(const HandedText& handed, int lowest, const std::string& shown_name) {
    auto refuse = [&](int error) {
        return Failure("cannot run " + shown_name + ": cannot hold " + std::string(handed.name) +
                       " in memory: " + std::strerror(error));
    };
    Descriptor created(memfd_create(std::string(handed.name).c_str(), MFD_CLOEXEC));
    if (created.get() < 0) throw refuse(errno);
    Descriptor memory(fcntl(created.get(), F_DUPFD_CLOEXEC, lowest));
    if (memory.get() < 0) throw refuse(errno);
    if (int error = write_all(memory.get(), handed.text.data(), handed.text.size())) {
        throw refuse(error);
    }
    if (lseek(memory.get(), 0, SEEK_SET) != 0) throw refuse(errno);
    return memory;
}

Ending wait_for(pid_t child) {
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {
        if (errno != EINTR) return {Ending::Kind::exited, 1};
    }
    return ending_of(wait_status);
}

// Starts the program and waits for it, the way system() does: the terminal's
// interrupt and quit keys end only the child (the tool notes the interrupt),
// and SIGCHLD is held back as long as the tool waits. With `output` set, the
// child's standard output goes there and its input comes from /dev/null.
Ending spawn_and_wait(const std::string& path, const std::string& shown_name,
                      const std::vector<std::string>& argv_words,
                      const std::vector<std::string>& environment, std::string* output = nullptr,
                      const std::vector<HandedText>& handed = {}) {
    int lowest = 3;
    for (const auto& text : handed)
        lowest = std::max(lowest, text.descriptor + 1);
    std::vector<Descriptor> memory;
    for (const auto& text : handed)
        memory.push_back(memory_holding(text, lowest, shown_name));
    flush_output();
    note_command_ran();
    auto argv = pointers_to(argv_words);
    auto environment_words = changed_environment(environment);
    auto envp = pointers_to(environment_words);

    NotedInterrupt interrupt;
    ReplacedAction ignore_quit(SIGQUIT, SIG_IGN);
    HeldSignals held({SIGCHLD});
    SpawnSetup setup(held.saved_mask());
    Pipe pipe;
    if (output != nullptr) {
        pipe = open_pipe(shown_name);
        setup.capture_into(pipe.write_end.get());
    }
    for (std::size_t i = 0; i < handed.size(); ++i)
        setup.hand(memory[i].get(), handed[i].descriptor);
    pid_t child = 0;
    if (int error = setup.spawn(child, path, argv.data(), envp.data())) {
        report_error("cannot run " + shown_name + ": " + std::strerror(error));
        return not_started;
    }
    bool whole = output == nullptr || read_output(std::move(pipe), *output);
    Ending ending = wait_for(child);
    if (interrupt.came() || (ending.kind == Ending::Kind::killed && ending.number == SIGINT)) {
        ++interrupted_so_far;
    }
    if (!whole) {
        throw Failure("cannot run " + shown_name + ": its output is larger than " +
                      std::to_string(largest_output >> 20) + " MiB");
    }
    return ending;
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

int interrupted_commands() {
    return interrupted_so_far;
}

Ending run_shell(const std::string& line, const std::vector<std::string>& environment) {
    return spawn_and_wait("/bin/sh", "/bin/sh", {"sh", "-c", line}, environment);
}

Ending run_args(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment,
                const std::vector<HandedText>& handed) {
    auto path = path_or_report(program);
    if (!path) return not_started;
    return spawn_and_wait(*path, program, argv_of(program, arguments), environment, nullptr,
                          handed);
}

Captured capture_args(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment,
                      const std::vector<HandedText>& handed) {
    Captured captured;
    auto path = path_or_report(program);
    captured.ending = path ? spawn_and_wait(*path, program, argv_of(program, arguments),
                                            environment, &captured.out, handed)
                           : not_started;
    return captured;
}

}  // namespace host
