#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Where the shell would find `name` through PATH: a regular file with execute
// permission; an empty PATH entry is the current folder. Looked up afresh on
// every call, so a tool installed a moment ago is seen.
// A regular file this user may run.
bool is_executable_file(const std::string& path);

std::optional<std::string> find_program(std::string_view name);

bool on_path(std::string_view name);

}  // namespace host
