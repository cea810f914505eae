#pragma once

#include <string>

namespace menu {

// The main-menu text of the machine's family, read afresh each call; the one
// entry "Unsupported distro" on a machine without a known package tool.
std::string choices();

// Shows the main menu turn after turn until an entry ends the run.
void menu();

}  // namespace menu
