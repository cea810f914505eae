/*
 * Restores the default action before opening the mask, so that a signal already pending takes that
 * action and not an old handler.
 */
#include "host/signals.h"

#include <signal.h>

namespace host {

void raise_by_default(int signal_number) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
}

}  // namespace host
