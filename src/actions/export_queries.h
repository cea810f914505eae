#pragma once

#include <string>
#include <string_view>

#include "actions/added_packages.h"
#include "actions/command.h"
#include "actions/families.h"
#include "actions/tool_text.h"

// The queries an export runs through the runner, and what the person added
// to this machine by its family's rule.
namespace actions {

// The query's standard output, empty where it found nothing; a Failure
// naming `file`, the list it was run for, where it failed.
std::string query_output(const PackageQuery& query, std::string_view file);

// Stops the export: `query`, run for the list `file`, printed a word that
// is not a name, so its answer is not understood.
[[noreturn]] void not_understood(const Command& query, std::string_view file,
                                 const NotAName& refused);

// The packages the person added to the machine's base system, by each
// family's rule (the rows' `added_packages`): the family's queries run, their
// answers read by its reader of added_packages.h.
AddedPackages debian_added_packages(const Family& family);
AddedPackages arch_added_packages(const Family& family);
AddedPackages fedora_added_packages(const Family& family);
// On an image-based system, those layered on the image.
AddedPackages layered_packages(const Family& family);

}  // namespace actions
