/*
 * Polls a condition while a SIGINT handler only sets a flag; the loop turns that flag into a
 * Failure, since throwing from a handler is not allowed.
 */
#include "host/wait_while.h"

#include <ctime>

#include "host/base/signals.h"
#include "host/failure.h"
#include "host/output.h"

namespace host {
namespace {

volatile sig_atomic_t interrupt_seen = 0;

void note_interrupt(int) {
    interrupt_seen = 1;
}

}  // namespace

void wait_while(std::string_view announcement, const std::function<bool()>& still_held) {
    // The flag outlives a call, so an earlier interrupt must be cleared first.
    interrupt_seen = 0;
    ReplacedAction catcher(SIGINT, note_interrupt);
    say(announcement);
    while (still_held()) {
        struct timespec half_second {
            0, 500'000'000
        };
        // A caught signal cuts the sleep short, so Ctrl-C is noticed at once.
        nanosleep(&half_second, nullptr);
        if (interrupt_seen != 0) throw Failure("interrupted", ExitStatus::interrupted);
    }
}

}  // namespace host
