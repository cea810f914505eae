#pragma once

#include <optional>
#include <string_view>

#include "host/text_file.h"

namespace menu {

// The main-menu text of the machine's family, read afresh each call into
// `file`, which keeps it for as long as the entries are in use; the one entry
// "Unsupported distro" on a machine without a known package tool.
std::string_view choices(std::optional<host::TextFile>& file);

// Shows the main menu turn after turn until an entry ends the run.
void menu();

}  // namespace menu
