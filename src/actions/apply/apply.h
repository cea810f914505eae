#pragma once

#include <string>

#include "actions/family/families.h"
#include "actions/run/run.h"

namespace actions {

// `apply FOLDER`: brings this machine to the lists an export wrote
// (programs.txt, aur.txt, flatpaks.txt; a missing one is skipped), asking
// nothing. Each list's names that are installed already and those the
// family's repositories do not know are left out; the rest install in one
// transaction per list (several where one would pass the limit on a
// command's arguments), halved where that fails until the names at fault are
// found. Ctrl-C during a command ends apply once that command has ended.
// Ends with one summary; 130 when interrupted, 1 when a name failed, else 0.
// Names of programs.txt written on another family (its heading says so, or
// `from` does) are first turned into this family's packages of the same
// programs; guesses install only where `accept_guesses`.
struct ApplyOptions {
    const Family* from = nullptr;
    bool accept_guesses = false;
};
int apply_lists(Runner& runner, const Family& family, const std::string& folder,
                const ApplyOptions& options = {});

}  // namespace actions
