#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"
#include "resolve/resolve.h"

// The evidence that finds a program of another family under its name here:
// the leads the export recorded beside its list, and what this machine's
// AppStream catalogue and file index say of them. Every question only reads,
// as the person, through the runner; an index or catalogue that is absent is
// said in one line and passed over, never fetched.
namespace actions {

using RecordedLeads = std::map<std::string, resolve::Leads, std::less<>>;

// The leads of the folder's programs.ids, its names of `from`'s grammar,
// read as safely as the lists: a bad line is reported with its place and
// skipped; no file, or one that is refused, gives none.
RecordedLeads recorded_leads(const std::string& folder, const Family& from);

// What this family says of `leads`: the package of each component its
// AppStream catalogue holds, read no further than needed, and the package of
// each command its file index holds, asked in as few commands as the
// arguments allow. A command is looked up only where its name's component
// found nothing.
resolve::LeadsHere leads_here(Runner& runner, const Family& family,
                              const std::vector<resolve::Leads>& leads);

}  // namespace actions
