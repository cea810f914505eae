#include "host/base/ending.h"

#include <sys/wait.h>

namespace host {

int Ending::status() const {
    switch (kind) {
        case Kind::exited:
            return number;
        case Kind::killed:
            return 128 + number;
        case Kind::not_started:
            break;
    }
    return 127;
}

Ending ending_of(int wait_status) {
    if (WIFSIGNALED(wait_status)) return {Ending::Kind::killed, WTERMSIG(wait_status)};
    if (WIFEXITED(wait_status)) return {Ending::Kind::exited, WEXITSTATUS(wait_status)};
    // Stopped or continued: not an ending, and never asked for.
    return {Ending::Kind::exited, 1};
}

}  // namespace host
