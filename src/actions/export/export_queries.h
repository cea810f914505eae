#pragma once

#include <string>
#include <string_view>

#include "actions/family/added_by_family.h"
#include "actions/family/families.h"
#include "actions/run/run.h"

// The queries an export runs through the runner.
namespace actions {

// The query's standard output, empty where it found nothing; a Failure
// naming `file`, the list it was run for, where it failed.
std::string query_output(Runner& runner, const PackageQuery& query, std::string_view file);

// The packages the person added to the machine's base system, by the rule
// of its family's row; on an image-based one, those layered on the image.
AddedPackages added_packages(Runner& runner, const Family& family);

}  // namespace actions
