#include "host/wait_status.h"

#include <sys/wait.h>

namespace host {

ProcessEnd decode_wait_status(int wait_status) {
    if (WIFEXITED(wait_status)) return {WEXITSTATUS(wait_status), 0};
    if (WIFSIGNALED(wait_status)) return {128 + WTERMSIG(wait_status), WTERMSIG(wait_status)};
    // Stopped or continued: not an ending, and never asked for.
    return {};
}

}  // namespace host
