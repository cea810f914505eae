#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "actions/family/families.h"
#include "actions/run/run.h"

// What the menu's and the command line's installs say before their commands.
namespace actions {

// "Also pulled in: a b", where the family can say what installing `names`
// in one transaction would install beyond them, and that is something.
void say_pulled_in(Runner& runner, const Family& family, const std::vector<std::string>& names);

// "[2/5] vlc" before the second of five one-a-package installs, `name`
// escaped; nothing where there is only one.
void say_progress(std::size_t position, std::size_t count, std::string_view name);

}  // namespace actions
