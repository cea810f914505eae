#pragma once

#include <string>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "text/program_ids.h"

// What an export carries beside the lists of packages: the packages of this
// machine's hardware set apart, what identifies each program for a machine of
// another family, and the built-in scripts that ended well here.
namespace actions {

// `names` split into those that travel and those of this machine's hardware
// (text/hardware_names.h), each in its order.
struct HardwareSplit {
    std::vector<std::string> travel;
    std::vector<std::string> hardware;
};
HardwareSplit split_hardware(const std::vector<std::string>& names);

// The AppStream components and commands of the installed packages `names`,
// from the family's listing of the files they own. Nothing where there are
// no names; where the listing fails, one line says so and there is nothing:
// the lists apply without it.
std::vector<text::ProgramId> program_ids_of(Runner& runner, const Family& family,
                                            const std::vector<std::string>& names);

// The built-in install scripts (data/scripts/*.sh, common.bash not among
// them) whose run the log shows ending well; none where there is no log.
std::vector<std::string> scripts_run_here();

}  // namespace actions
