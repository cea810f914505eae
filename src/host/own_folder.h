#pragma once

#include <string>
#include <string_view>

#include "host/result.h"

namespace host {

// Makes `path`, a folder of the working folder, the tool's working folder for
// the rest of the run, but only a folder the user owns that nobody else may
// change: what is built there runs as the user. Refused, why not, as words
// to follow the folder's name ("is owned by another user"). A folder that
// cannot be entered at all is a Failure that names it.
Result<void> enter_own_folder(const std::string& path);
inline constexpr std::string_view refusal_others_may_change = "may be changed by other users";

}  // namespace host
