#pragma once

#include <string>
#include <string_view>
#include <vector>

// Every command an action runs goes through here, so that a machine without
// sudo (a fresh Debian installed with a root password has none) hears how to
// get it instead of only that it is missing.
namespace actions {

// sudo with these arguments (host::run_args).
int run_sudo(const std::vector<std::string>& arguments);

// A fixed command line (host::run_shell); one that starts with sudo is not
// run where sudo is missing.
int run_line(std::string_view line);

}  // namespace actions
