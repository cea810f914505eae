#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "actions/family/families.h"

// What taking back a run's packages would remove on each family, asked of
// its package tool without changing anything: only what the run installed
// and what nothing else needs now, never what another package needs.
namespace actions {

struct RemovalPlan {
    // The words the family's `remove` command takes.
    std::vector<std::string> names;
    // Everything that goes, as the tool said beforehand: the names and what
    // only they needed.
    std::vector<std::string> removed;
    // The tool removes the dependencies only they needed as well, and names
    // them itself only when it runs (dnf).
    bool tool_adds_dependencies = false;
    // The run's packages that stay, each with why: "needed by cowsay".
    std::vector<std::pair<std::string, std::string>> kept;
};

// Each takes the run's packages that are still installed.
RemovalPlan debian_removal(const Family& family, const std::vector<std::string>& names,
                           const QueryAnswer& answer);
RemovalPlan arch_removal(const Family& family, const std::vector<std::string>& names,
                         const QueryAnswer& answer);
RemovalPlan fedora_removal(const Family& family, const std::vector<std::string>& names,
                           const QueryAnswer& answer);
RemovalPlan layered_removal(const Family& family, const std::vector<std::string>& names,
                            const QueryAnswer& answer);

// Of `names`, those that `needs` (each name's packages that need it) lets go:
// a name needed by a package outside them stays, with why, and so in turn
// does what that name needs among them.
std::vector<std::string> free_of_others(
    std::vector<std::string> names, const std::map<std::string, std::vector<std::string>>& needs,
    std::vector<std::pair<std::string, std::string>>& kept);

}  // namespace actions
