#pragma once

#include <optional>

#include "actions/family/families.h"
#include "actions/run/run.h"

namespace actions {

// `history`: every run that installed something, oldest first: its number,
// time, family and command, what it installed, and when it was taken back.
int show_history();

// `undo [RUN]`: takes back what run `number` (else the last that installed
// something) newly installed, and what became unneeded only because of it,
// on this machine's `family`: shows the plan, asks once, removes, and marks
// the run taken back. Never what was there before the run, nor what another
// package needs now; drivers, kernels, RPM Fusion and the install scripts
// stay. A dry run shows the plan and the commands only.
int undo_run(Runner& runner, const Family* family, std::optional<int> number);

}  // namespace actions
