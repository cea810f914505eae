#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// A regular file this user may run.
bool is_executable_file(const std::string& path);

// Where the shell would find `name` through PATH: a regular file with execute
// permission; an empty PATH entry is the current folder. A name with a slash
// is taken as it is. Looked up afresh on every call, so a tool installed a
// moment ago is seen.
std::optional<std::string> find_program(std::string_view name);

// Whether find_program finds `name`.
bool on_path(std::string_view name);

// Whether anything stands at `path`, a link that leads nowhere included, so
// that a person's broken copy is reported rather than passed over.
bool something_at(const std::string& path);

}  // namespace host
