#pragma once

#include <string>

namespace host {

// The whole content of a catalogue file, read at once. Throws a Failure
// naming the path when it cannot be read.
std::string read_text_file(const std::string& path);

}  // namespace host
