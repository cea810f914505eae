#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace menu {

// Shows `message` and `entries` and returns what the person chose: one entry in
// single choice, the marked entries (in list order, at least one) in multiple
// choice. On a terminal it draws an interactive list; otherwise (a pipe, a file,
// TERM=dumb) it asks by numbered lines. Ctrl-C ends the run with status 130 and
// end of input with status 1, both as a Failure.
std::vector<std::string> prompt_select(std::string_view message,
                                       const std::vector<std::string_view>& entries, bool multiple);

// The single-choice form, for callers that want the one entry.
std::string prompt_one(std::string_view message, const std::vector<std::string_view>& entries);

}  // namespace menu
