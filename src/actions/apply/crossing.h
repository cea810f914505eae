#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "actions/run/summary.h"

// `apply` of a list written on another family: each name turned into this
// family's package of the same program before anything installs.
namespace actions {

// The family word a list's first line names ("# Written by setup export on
// TIME (family: arch): ..."); none where it names none. Pure.
std::optional<std::string> written_on(std::string_view list_text);

// The family the folder's programs.txt was written on where that is not this
// one's: the one its first line names, else `from` (`apply --from`). A
// heading that names no family, or another than `from`, is a Failure.
const Family* written_elsewhere(const Family& family, const std::string& folder,
                                const Family* from);

// The names of `names`, written on `from`, that are sure to be the same
// programs here, each said with how it was found ("python-yaml →
// python3-yaml (table)"). Guesses join them only where `accept_guesses`;
// otherwise they, and the names not known here, are counted not known and
// written to a review file in `folder` (never in a dry run). A question
// that cannot be answered is a Failure: nothing installs on a guess.
std::vector<std::string> resolved_here(Runner& runner, const Family& family, const Family& from,
                                       const std::vector<std::string>& names,
                                       const std::string& folder, bool accept_guesses,
                                       ApplyTally& tally);

}  // namespace actions
