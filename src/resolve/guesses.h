#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resolve/name_table.h"

namespace resolve {

// The names `name` of family `from` would likely have on family `here` by
// the usual ways each family names a kind of package (Python modules, fonts,
// Perl modules, GStreamer plugins, a build of the latest sources, ...), most
// likely first; none where no rule fits. Guesses only: nothing says such a
// package exists or holds the same program.
std::vector<std::string> guessed_names(std::string_view name, Side from, Side here);

}  // namespace resolve
