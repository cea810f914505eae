#pragma once

#include <string>

namespace cli {

// What -h and --help print: one line a form of the command line.
std::string usage_text();

// What --version prints: "setup" and the version.
std::string version_text();

}  // namespace cli
