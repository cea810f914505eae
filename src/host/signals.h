#pragma once

namespace host {

// Sets `signal_number` back to its default action, lets it through the
// signal mask and raises it, so that the process ends by it (or, for a signal
// whose default is to carry on, returns). Async-signal-safe: a handler may
// call it to end the way the signal would have ended it.
void raise_by_default(int signal_number);

}  // namespace host
