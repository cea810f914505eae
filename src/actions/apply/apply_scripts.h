#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "actions/run/summary.h"

// The built-in install scripts an export found ending well (scripts.txt),
// run again after the lists: each skips by itself what is there already.
namespace actions {

// The scripts scripts.txt in `folder` names, each once. A word that is no
// built-in install script is refused with its place and counted. None where
// there is no such file, nor where it is not safe to read: then one line
// says why and `refused` is set.
std::optional<std::vector<std::string>> read_scripts(const std::string& folder, ApplyTally& tally,
                                                     bool& refused);

// Runs each script as the menu does; a dry run previews them. One that fails
// is counted with how it ended; none starts once `stopped` says so.
void run_scripts(Runner& runner, const Family& family, const std::vector<std::string>& scripts,
                 ApplyTally& tally, const std::function<bool()>& stopped);

}  // namespace actions
