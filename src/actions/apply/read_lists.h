#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/run/summary.h"
#include "text/package_names.h"

namespace actions {

// A name as apply's lines and summary show it: escaped, so that a byte of a
// list that would drive the terminal is seen, not obeyed.
std::string shown(std::string_view name);

// One list of the folder: its path and the names it holds, each good word of
// each entry in order, each once.
struct List {
    std::string path;
    std::vector<std::string> names;
};

// The list `name` in `folder`, its words checked against `grammar`: a word
// that is no name of that tool is refused with its place and counted, and
// nothing of it reaches a command. None where the folder holds no such file,
// nor where someone but root and this user could change it: one line says
// why, and `refused` is set.
std::optional<List> read_list(const std::string& folder, std::string_view name,
                              const text::NameGrammar& grammar, ApplyTally& tally, bool& refused);

}  // namespace actions
