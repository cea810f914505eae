#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "text/name_sets.h"

namespace actions {

// What the machine holds before installs, by `query`, so that the history
// notes only what they add. None where the run keeps no history, and where
// the question has no answer: then nothing is noted, as nothing could be
// taken back safely.
std::optional<text::NameSet> installed_before(Runner& runner, const PackageQuery& query);

// Notes the names of `installed` (a command that succeeded) that `before`
// does not hold; nothing where `before` is unknown.
void record_new(Runner& runner, std::string_view kind, const std::optional<text::NameSet>& before,
                const std::vector<std::string>& installed);

}  // namespace actions
