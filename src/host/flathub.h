#pragma once

namespace host {

// Registers the Flathub remote for the user, as the user (no sudo); the
// address is the build's Flathub setting. Returns the command's status.
int register_flathub();

}  // namespace host
