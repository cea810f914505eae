#pragma once

#include <string>

namespace host {

// The folder holding data/, ending in "/": the folder of the program's real
// file, every symbolic link resolved. argv0 serves where /proc is not mounted.
std::string find_data_root(const char* argv0);

// Set once at start-up, read everywhere catalogue paths are formed.
void set_data_root(std::string root);
const std::string& data_root();

}  // namespace host
