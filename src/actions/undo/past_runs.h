#pragma once

#include <optional>
#include <string>
#include <vector>

#include "actions/run/history.h"
#include "host/history_file.h"

namespace actions {

// The history of this person's runs, read whole; a history that cannot be
// read, or a line of it that is not understood, is a Failure naming it.
struct History {
    host::HistoryPlace place;
    std::vector<PastRun> runs;
};
History load_history();

// How the history names a kind of what was installed: "Flatpak apps".
std::string kind_label(std::string_view kind);

}  // namespace actions
