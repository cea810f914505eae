#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Cuts a catalogue value or a menu selection into argument words at runs of
// spaces and tabs; no other character means anything.
std::vector<std::string> split_words(std::string_view value);

}  // namespace catalogue
