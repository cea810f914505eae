#pragma once

#include <string>

namespace host {

// Takes the group's and others' write permission from `path` and from
// everything under it, links neither followed nor changed: for a tree the tool
// itself just made, so that it is the user's alone. A Failure names what
// could not be changed.
void remove_others_write(const std::string& path);

}  // namespace host
