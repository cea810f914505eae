#pragma once

#include <string>
#include <vector>

#include "actions/family/families.h"

// The packages of the other machine's hardware stay there: apply lists them
// and says instead what fits this machine's CPU and GPUs.
namespace actions {

// The hardware names of `names` (text/hardware_names.h), taken out of it.
std::vector<std::string> hardware_taken_out(std::vector<std::string>& names);

// Where `folder` holds hardware.txt or `skipped` names some: the packages
// not installed, then for each GPU vendor of this machine the driver to
// install, and the microcode package of its CPU on `family`. A machine
// without /sys (a chroot) gets no word on GPUs.
void advise_on_hardware(const Family& family, const std::string& folder,
                        const std::vector<std::string>& skipped);

}  // namespace actions
