#pragma once

#include <signal.h>

#include <initializer_list>

// Every change the tool and its loader make to how signals are handled.
namespace host {

// Sets each signal back to its default action. Async-signal-safe: a handler,
// or a forked child before it runs anything, may call it.
void set_default(std::initializer_list<int> signal_numbers);

// Sets `signal_number` back to its default action, lets it through the
// signal mask and raises it, so that the process ends by it (or, for a signal
// whose default is to carry on, returns). Async-signal-safe: a handler may
// call it to end the way the signal would have ended it.
void raise_by_default(int signal_number);

// Called first thing at start-up. A parent may hand down SIGCHLD ignored,
// which would leave no child to wait for and turn every status into a
// failure: it is set back to its default. SIGINT and SIGQUIT are noted as
// they came, so that commands get them the same way: ignored where the tool
// was started with them ignored (in the background, say), default otherwise.
void take_inherited_signals();

// The signals a command the tool starts gets at their default actions: those
// of SIGINT and SIGQUIT that the tool was not handed ignored.
sigset_t command_defaults();

// Holds back the signals while it lives; one that came meanwhile is
// delivered once it ends.
class HeldSignals {
  public:
    explicit HeldSignals(std::initializer_list<int> signal_numbers);
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    // The mask from before, for a child to start with.
    const sigset_t& saved_mask() const { return saved_mask_; }

  private:
    sigset_t saved_mask_{};
};

// While it lives, SIGINT is noted instead of ending the tool (and stays
// ignored where the tool was handed it ignored), the system calls it breaks
// into restarted: the way system() waits for a command, except that the
// caller can ask afterwards whether Ctrl-C came. One at a time.
class NotedInterrupt {
  public:
    NotedInterrupt();
    ~NotedInterrupt();
    NotedInterrupt(const NotedInterrupt&) = delete;
    NotedInterrupt& operator=(const NotedInterrupt&) = delete;

    // Whether SIGINT came since it was made.
    bool came() const;

  private:
    struct sigaction saved_ {};
};

// Gives the signal `handler` (SIG_IGN, say) while it lives, and puts back
// what it did before.
class ReplacedAction {
  public:
    ReplacedAction(int signal_number, void (*handler)(int));
    ~ReplacedAction();
    ReplacedAction(const ReplacedAction&) = delete;
    ReplacedAction& operator=(const ReplacedAction&) = delete;

  private:
    int signal_number_;
    struct sigaction saved_ {};
};

}  // namespace host
