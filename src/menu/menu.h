#pragma once

#include <string>

namespace menu {

// Shows the main menu turn after turn until an entry ends the run.
void menu();

}  // namespace menu
