#include "host/raw_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/base/signals.h"
#include "host/base/write_all.h"
#include "host/failure.h"

namespace host {
namespace {

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDOUT_FILENO;

// What the prompt does with a signal while it holds the terminal.
enum class Role {
    none,   // left as it is
    flag,   // noted for the loop: a resize, a continue, Ctrl-C from outside
    stop,   // Ctrl-Z from outside: give the terminal back, stop, come back raw
    fatal,  // would end the tool: give the terminal back, then end by it
    crash,  // a fault of the tool itself: the same, but never held back
};

Role role_of(int signal_number) {
    switch (signal_number) {
        case SIGWINCH:
        case SIGCONT:
        case SIGINT:
            return Role::flag;
        case SIGTSTP:
            return Role::stop;
        case SIGSEGV:
        case SIGBUS:
        case SIGFPE:
        case SIGILL:
        case SIGABRT:
        case SIGTRAP:
        case SIGSYS:
            return Role::crash;
        case SIGHUP:
        case SIGQUIT:
        case SIGTERM:
        case SIGUSR1:
        case SIGUSR2:
        case SIGALRM:
        case SIGPIPE:
        case SIGVTALRM:
        case SIGPROF:
        case SIGXCPU:
        case SIGXFSZ:
        case SIGIO:
        case SIGPWR:
        case SIGSTKFLT:
            return Role::fatal;
        default:
            // Real-time signals end a process by default too.
            return signal_number >= SIGRTMIN && signal_number <= SIGRTMAX ? Role::fatal
                                                                          : Role::none;
    }
}

// Shared with the signal handlers, which may only touch these and call
// async-signal-safe functions.
volatile sig_atomic_t resized_flag = 0;
volatile sig_atomic_t continued_flag = 0;
volatile sig_atomic_t interrupted_flag = 0;
volatile sig_atomic_t raw_active = 0;
volatile sig_atomic_t drawn_lines = 0;
struct termios saved_modes {};

// The dispositions the prompt replaced, by signal number, and the signals it
// holds back except while it waits for keys, so that their handlers never run
// in the middle of a frame.
struct sigaction saved_actions[NSIG];
bool replaced[NSIG];
sigset_t watched;
sigset_t saved_mask;

// What cannot be written is lost: the terminal is being given back anyway.
void write_raw(const char* bytes, std::size_t length) {
    write_all(output_fd, bytes, length);
}

// Clears the prompt's lines, shows the cursor and puts the saved modes back.
// Called from handlers too, so only async-signal-safe calls.
void give_back() {
    if (raw_active == 0) return;
    int saved_errno = errno;
    char bytes[48];
    std::size_t length = 0;
    bytes[length++] = '\r';
    long up = drawn_lines > 1 ? drawn_lines - 1 : 0;
    if (up > 0) {
        char digits[20];
        std::size_t count = 0;
        for (; up > 0; up /= 10)
            digits[count++] = static_cast<char>('0' + up % 10);
        bytes[length++] = '\x1b';
        bytes[length++] = '[';
        while (count > 0)
            bytes[length++] = digits[--count];
        bytes[length++] = 'A';
    }
    for (char byte : {'\x1b', '[', 'J', '\x1b', '[', '?', '2', '5', 'h'})
        bytes[length++] = byte;
    write_raw(bytes, length);
    tcsetattr(input_fd, TCSADRAIN, &saved_modes);
    drawn_lines = 0;
    raw_active = 0;
    errno = saved_errno;
}

void on_flag_signal(int signal_number) {
    if (signal_number == SIGWINCH) resized_flag = 1;
    if (signal_number == SIGCONT) continued_flag = 1;
    if (signal_number == SIGINT) interrupted_flag = 1;
}

void on_fatal_signal(int signal_number) {
    give_back();
    raise_by_default(signal_number);
}

void on_stop_signal(int signal_number);

void install(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = watched;
    // No SA_RESTART: a signal ends the wait for keys, so the loop sees it.
    action.sa_flags = 0;
    sigaction(signal_number, &action, nullptr);
}

void on_stop_signal(int signal_number) {
    give_back();
    raise_by_default(signal_number);
    // Running again after the stop: the loop redraws in raw mode.
    install(signal_number, on_stop_signal);
    continued_flag = 1;
}

void (*handler_for(Role role))(int) {
    switch (role) {
        case Role::stop:
            return on_stop_signal;
        case Role::fatal:
        case Role::crash:
            return on_fatal_signal;
        default:
            return on_flag_signal;
    }
}

void enter_raw_mode() {
    struct termios raw = saved_modes;
    // ICRNL stays as it was: keys typed ahead for the next command are turned
    // from CR into LF as they arrive, as that command expects; the list takes
    // both as Enter.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed for this list while the one before
    // was shown still count. What a command left unread is dropped before
    // (discard_input_left_by_commands), never here: a resume comes this way too.
    tcsetattr(input_fd, TCSANOW, &raw);
    raw_active = 1;
    static constexpr char hide_cursor[] = "\x1b[?25l";
    write_raw(hide_cursor, sizeof hide_cursor - 1);
}

}  // namespace

RawTerminal::RawTerminal() {
    if (tcgetattr(input_fd, &saved_modes) != 0) {
        throw Failure(std::string("cannot read the terminal modes: ") + std::strerror(errno));
    }
    resized_flag = 0;
    continued_flag = 0;
    interrupted_flag = 0;
    drawn_lines = 0;

    // Every signal that would end the tool gives the terminal back first. One
    // that the tool was started with ignored stays ignored: it ends nothing.
    sigemptyset(&watched);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        replaced[signal_number] = false;
        Role role = role_of(signal_number);
        if (role == Role::none) continue;
        if (sigaction(signal_number, nullptr, &saved_actions[signal_number]) != 0) continue;
        if (saved_actions[signal_number].sa_handler == SIG_IGN && role != Role::stop &&
            signal_number != SIGWINCH && signal_number != SIGCONT) {
            continue;
        }
        replaced[signal_number] = true;
        if (role != Role::crash) sigaddset(&watched, signal_number);
    }
    sigprocmask(SIG_BLOCK, &watched, &saved_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (replaced[signal_number]) install(signal_number, handler_for(role_of(signal_number)));
    }
    enter_raw_mode();
}

RawTerminal::~RawTerminal() {
    give_back();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (replaced[signal_number])
            sigaction(signal_number, &saved_actions[signal_number], nullptr);
    }
    // Anything that came in meanwhile now meets the tool's own dispositions.
    sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
}

void RawTerminal::write(std::string_view bytes) {
    write_raw(bytes.data(), bytes.size());
}

void RawTerminal::set_drawn_lines(std::size_t lines) {
    drawn_lines = static_cast<sig_atomic_t>(lines);
}

TerminalEvents RawTerminal::wait(int timeout_ms) {
    TerminalEvents events;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(input_fd, &readable);
    struct timespec timeout {};
    if (timeout_ms >= 0) {
        timeout.tv_sec = timeout_ms / 1000;
        timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000L;
    }
    int ready = pselect(input_fd + 1, &readable, nullptr, nullptr,
                        timeout_ms >= 0 ? &timeout : nullptr, &saved_mask);
    if (ready > 0) {
        // One byte at a time: what is typed after the answer stays in the
        // terminal for whatever reads next (the next prompt, a command).
        char byte = 0;
        ssize_t got = read(input_fd, &byte, 1);
        if (got > 0) {
            events.bytes.assign(1, byte);
        } else if (got == 0 || errno != EINTR) {
            events.closed = true;
        }
    } else if (ready == 0) {
        events.quiet = true;
    } else if (errno != EINTR) {
        events.closed = true;
    }
    // The signals are held back again here, so reading and clearing the
    // flags cannot race their handlers.
    events.resized = resized_flag != 0;
    events.continued = continued_flag != 0;
    events.interrupted = interrupted_flag != 0;
    resized_flag = 0;
    continued_flag = 0;
    interrupted_flag = 0;
    return events;
}

bool RawTerminal::input_waiting() const {
    struct pollfd input {
        input_fd, POLLIN, 0
    };
    return poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

void RawTerminal::suspend() {
    give_back();
    // The whole group stops, as with the terminal's own suspend key, so that a
    // script that started the tool stops with it and the shell takes over.
    kill(0, SIGTSTP);
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, SIGTSTP);
    sigset_t held;
    // The stop is taken here, in the handler; the tool runs on from here.
    sigprocmask(SIG_UNBLOCK, &stop_only, &held);
    sigprocmask(SIG_SETMASK, &held, nullptr);
    // The continue that woke the tool is this stop's own: the caller redraws
    // anyway, so it must not count as a stop from outside as well.
    sigset_t continue_only;
    sigemptyset(&continue_only);
    sigaddset(&continue_only, SIGCONT);
    struct timespec no_wait {};
    sigtimedwait(&continue_only, nullptr, &no_wait);
    continued_flag = 0;
    enter_raw_mode();
}

bool RawTerminal::resume() {
    bool cleared = raw_active == 0;
    enter_raw_mode();
    return cleared;
}

}  // namespace host
