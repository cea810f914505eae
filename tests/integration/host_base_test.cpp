// The lowest part of host/, which sees nothing above it:
// writing in full, wait statuses, ending by a signal, the PATH search's test
// of a file and the self-closing descriptor.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "files.h"
#include "host/base/descriptor.h"
#include "host/base/ending.h"
#include "host/base/probe.h"
#include "host/base/signals.h"
#include "host/base/write_all.h"

namespace {

struct Pipe {
    host::Descriptor read_end;
    host::Descriptor write_end;
};

Pipe make_pipe(int flags = 0) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | flags) != 0) throw std::runtime_error("pipe2 failed");
    return {host::Descriptor(ends[0]), host::Descriptor(ends[1])};
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// More than a pipe holds, into a non-blocking pipe: the writer must wait for
// room instead of giving up at the first EAGAIN.
TEST(WriteAll, WaitsOutAFullNonBlockingPipe) {
    Pipe pipe = make_pipe(O_NONBLOCK);
    int read_fd = pipe.read_end.get();
    fcntl(read_fd, F_SETFL, fcntl(read_fd, F_GETFL) & ~O_NONBLOCK);
    std::string sent(1 << 20, 'x');
    for (std::size_t i = 0; i < sent.size(); i += 997)
        sent[i] = static_cast<char>('a' + i % 26);
    std::string received;
    std::thread reader([&] {
        // Late, so that the pipe is full first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        received = read_all(read_fd);
    });
    int error = host::write_all(pipe.write_end.get(), sent.data(), sent.size());
    pipe.write_end = host::Descriptor();
    reader.join();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST(WriteAll, ReportsTheErrnoOfAFailedWrite) {
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);
    Pipe pipe = make_pipe();
    pipe.read_end = host::Descriptor();
    EXPECT_EQ(host::write_all(pipe.write_end.get(), "lost", 4), EPIPE);
    sigaction(SIGPIPE, &saved, nullptr);
    EXPECT_EQ(host::write_all(-1, "x", 1), EBADF);
    EXPECT_EQ(host::write_all(-1, "", 0), 0);  // nothing to write: no write at all
}

TEST(Descriptor, ClosesOnceWhicheverObjectHoldsItLast) {
    Pipe pipe = make_pipe();
    int fd = pipe.write_end.get();
    host::Descriptor moved(std::move(pipe.write_end));
    EXPECT_EQ(pipe.write_end.get(), -1);
    EXPECT_EQ(moved.get(), fd);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    moved = host::Descriptor();
    // The swap leaves the old descriptor in the temporary, closed with it.
    EXPECT_EQ(moved.get(), -1);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

// A child ending each way, and what its wait status decodes to.
TEST(EndingOf, TellsExitStatusesFromSignals) {
    struct Case {
        const char* name;
        void (*end)();
        int status;
        int signal;
    };
    const Case cases[] = {
        {"exit 0", [] { _exit(0); }, 0, 0},
        {"exit 3", [] { _exit(3); }, 3, 0},
        {"exit 255", [] { _exit(255); }, 255, 0},
        {"SIGTERM", [] { raise(SIGTERM); }, 128 + SIGTERM, SIGTERM},
        {"SIGKILL", [] { raise(SIGKILL); }, 128 + SIGKILL, SIGKILL},
    };
    for (const Case& one : cases) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGTERM, SIG_DFL);
            one.end();
            _exit(99);
        }
        int wait_status = 0;
        ASSERT_EQ(waitpid(child, &wait_status, 0), child);
        host::Ending end = host::ending_of(wait_status);
        EXPECT_EQ(end.status(), one.status) << one.name;
        EXPECT_EQ(end.kind == host::Ending::Kind::killed ? end.number : 0, one.signal) << one.name;
    }
}

// A handled and blocked signal still ends the process by that very signal.
TEST(RaiseByDefault, EndsByTheSignalDespiteAHandlerAndTheMask) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            struct sigaction handled {};
            handled.sa_handler = [](int) { _exit(2); };
            sigaction(signal_number, &handled, nullptr);
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, signal_number);
            sigprocmask(SIG_BLOCK, &blocked, nullptr);
            host::raise_by_default(signal_number);
            _exit(3);
        }
        int wait_status = 0;
        ASSERT_EQ(waitpid(child, &wait_status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(wait_status)) << signal_number;
        EXPECT_EQ(WTERMSIG(wait_status), signal_number);
    }
}

TEST(RaiseByDefault, ReturnsForASignalWhoseDefaultIsToCarryOn) {
    host::raise_by_default(SIGWINCH);
    struct sigaction now {};
    sigaction(SIGWINCH, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

volatile sig_atomic_t handled_signal = 0;

// What a scope changed is put back when it ends: the handler from before, and
// a signal held back is delivered then rather than lost.
TEST(SignalScopes, PutBackWhatWasThere) {
    struct sigaction noting {
    }, saved{};
    noting.sa_handler = [](int signal_number) { handled_signal = signal_number; };
    sigemptyset(&noting.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &noting, &saved), 0);
    handled_signal = 0;
    {
        host::ReplacedAction ignore(SIGUSR1, SIG_IGN);
        raise(SIGUSR1);
        EXPECT_EQ(handled_signal, 0) << "ignored while replaced";
    }
    raise(SIGUSR1);
    EXPECT_EQ(handled_signal, SIGUSR1) << "the handler from before is back";
    handled_signal = 0;
    {
        host::HeldSignals held({SIGUSR1});
        EXPECT_EQ(sigismember(&held.saved_mask(), SIGUSR1), 0);
        raise(SIGUSR1);
        EXPECT_EQ(handled_signal, 0) << "held back";
    }
    EXPECT_EQ(handled_signal, SIGUSR1) << "delivered once let through";
    sigaction(SIGUSR1, &saved, nullptr);
}

TEST(ExecutableFile, OnlyARegularFileThisUserMayRun) {
    harness::TempFolder temp;
    const std::string& folder = temp.path();
    auto make = [&](const std::string& name, mode_t mode) {
        std::string path = folder + "/" + name;
        host::Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
        fchmod(file.get(), mode);
        return path;
    };
    struct Case {
        std::string path;
        bool executable;
    };
    const Case cases[] = {
        {make("runnable", 0755), true},
        {make("plain", 0644), false},
        {folder, false},  // a folder's x bit is not a program
        {folder + "/missing", false},
    };
    for (const Case& one : cases)
        EXPECT_EQ(host::is_executable_file(one.path), one.executable) << one.path;
}

}  // namespace
