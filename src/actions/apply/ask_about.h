#pragma once

#include <string>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "host/result.h"
#include "text/name_sets.h"

namespace actions {

// What `query` answers about `names` (about everything where the names do
// not follow it), asked in as many commands as the limit on a command's
// arguments needs; a part that fails fails the whole, with which query
// failed and how. A dry run asks as a real run does.
Result<text::NameSet> ask_about(Runner& runner, const PackageQuery& query,
                                const std::vector<std::string>& names);

}  // namespace actions
