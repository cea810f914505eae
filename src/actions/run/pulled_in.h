#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "text/name_sets.h"

namespace actions {

// What installing `names` in one transaction would install beyond them, as
// the family's pulled_in question answers (a dry run asks it too). None where
// the family has no such question or its tool, where there are no names, or
// where the question failed: it is information only, so an install never waits on it.
std::optional<text::NameSet> pulled_in(Runner& runner, const Family& family,
                                       const std::vector<std::string>& names);

// `lead` and the names, each escaped and after a blank: "  pulled in: a b".
std::string names_line(std::string_view lead, const std::vector<std::string>& names);

}  // namespace actions
