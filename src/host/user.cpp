/*
 * Asks for the effective user, so a setuid start counts too.
 */
#include "host/user.h"

#include <unistd.h>

namespace host {

bool running_as_root() {
    return geteuid() == 0;
}

}  // namespace host
