/*
 * Keeps the process-wide signal state: which interrupts were inherited as ignored, and whether
 * SIGINT has come. take_inherited_signals has to run before the guards change any action, because
 * command_defaults and NotedInterrupt rely on what it recorded. The guard classes save the earlier
 * mask or action when made and restore it when destroyed, so nested ones must end in reverse
 * order.
 */
#include "host/base/signals.h"

namespace host {
namespace {

// Which of SIGINT and SIGQUIT the tool's parent handed down ignored.
bool interrupt_ignored = false;
bool quit_ignored = false;

// Written by the handler and read by normal code, hence the one type the standard lets both share
// in this way.
volatile sig_atomic_t interrupt_came = 0;

void note_interrupt(int) {
    interrupt_came = 1;
}

bool ignored(int signal_number) {
    struct sigaction current {};
    // A null new action makes sigaction only report the current one.
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void set_default(std::initializer_list<int> signal_numbers) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int signal_number : signal_numbers)
        sigaction(signal_number, &fallback, nullptr);
}

void raise_by_default(int signal_number) {
    set_default({signal_number});
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    // A signal is normally blocked while its own handler runs; without this, the raised one would
    // stay pending and raise would return.
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
}

void take_inherited_signals() {
    interrupt_ignored = ignored(SIGINT);
    quit_ignored = ignored(SIGQUIT);
    set_default({SIGCHLD});
}

sigset_t command_defaults() {
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!interrupt_ignored) sigaddset(&defaults, SIGINT);
    if (!quit_ignored) sigaddset(&defaults, SIGQUIT);
    return defaults;
}

HeldSignals::HeldSignals(std::initializer_list<int> signal_numbers) {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : signal_numbers)
        sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, &saved_mask_);
}

HeldSignals::~HeldSignals() {
    // Restores the whole mask instead of unblocking the held signals, so one that was blocked
    // before stays blocked.
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
}

NotedInterrupt::NotedInterrupt() {
    // Cleared before the handler goes in; the other way round could wipe out an interrupt that had
    // just come.
    interrupt_came = 0;
    struct sigaction action {};
    action.sa_handler = interrupt_ignored ? SIG_IGN : note_interrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &saved_);
}

NotedInterrupt::~NotedInterrupt() {
    sigaction(SIGINT, &saved_, nullptr);
}

bool NotedInterrupt::came() const {
    return interrupt_came != 0;
}

ReplacedAction::ReplacedAction(int signal_number, void (*handler)(int))
    : signal_number_(signal_number) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, &saved_);
}

ReplacedAction::~ReplacedAction() {
    sigaction(signal_number_, &saved_, nullptr);
}

}  // namespace host
