/*
 * Adds the Flathub remote through a shell command; --if-not-exists lets it be repeated harmlessly.
 */
#include "host/flathub.h"

#include <string>

#include "host/addresses.h"
#include "host/run.h"

namespace host {

int register_flathub() {
    return run_shell(std::string("flatpak remote-add --if-not-exists flathub ") +
                     flathub_repo_address);
}

}  // namespace host
