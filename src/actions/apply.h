#pragma once

#include <string>

#include "actions/families.h"

namespace actions {

// `apply FOLDER`: brings this machine to the lists an export wrote
// (programs.txt, aur.txt, flatpaks.txt; a missing one is skipped), asking
// nothing. Each list's names that are installed already and those the
// family's repositories do not know are left out; the rest install in one
// transaction per list, and one at a time only where that fails. Ends with
// one summary; 0 when nothing failed, else 1.
int apply_lists(const Family& family, const std::string& folder);

}  // namespace actions
